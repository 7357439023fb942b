/*
 * Turns text into numbers. LeadingNumber scans the longest leading decimal number, and
 * RoundChecked rounds it with nearbyint and throws kErrOverflow when it falls outside the target
 * type; the To and RoundTo functions pair these steps. WholeCount accepts only bare digits, while
 * NearestWholeCount rounds and clamps into 0..32767 instead of throwing.
 */
#include "platform/number.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "platform/errors.h"

namespace ak {

double LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits_start = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  size_t int_digits = i - digits_start;
  size_t frac_digits = 0;
  if (i < text.size() && text[i] == '.') {
    size_t j = i + 1;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    frac_digits = j - i - 1;
    if (int_digits > 0 || frac_digits > 0) i = j;
  }
  if (int_digits == 0 && frac_digits == 0) return 0;
  // Copying exactly the scanned span stops strtod from reading past it, so "12e3" gives 12 and
  // "0x10" gives 0. The copy also supplies the terminating NUL that strtod needs.
  std::string s(text.substr(start, i - start));
  return std::strtod(s.c_str(), nullptr);
}

namespace {
template <typename T>
T RoundChecked(double v) {
  double r = std::nearbyint(v);  // default rounding mode: halves to even
  // The negated range test also throws for a NaN, which fails both comparisons. For example,
  // 32767.5 rounds to 32768 and throws for int16_t.
  if (!(r >= static_cast<double>(std::numeric_limits<T>::min()) &&
        r <= static_cast<double>(std::numeric_limits<T>::max()))) {
    throw RuntimeError(kErrOverflow, "number out of range");
  }
  return static_cast<T>(r);
}
}  // namespace

int16_t RoundToInt16(double v) { return RoundChecked<int16_t>(v); }
int32_t RoundToInt32(double v) { return RoundChecked<int32_t>(v); }
int16_t ToInt16(std::string_view text) { return RoundToInt16(LeadingNumber(text)); }
int32_t ToInt32(std::string_view text) { return RoundToInt32(LeadingNumber(text)); }

std::optional<int16_t> WholeCount(std::string_view text) {
  // Anything longer than five characters is rejected before parsing, so value never exceeds 99999
  // and cannot overflow int.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > std::numeric_limits<int16_t>::max()) return std::nullopt;
  return static_cast<int16_t>(value);
}

int16_t NearestWholeCount(std::string_view text) {
  double r = std::nearbyint(LeadingNumber(text));
  // The negated test also turns -0.4, which rounds to -0, into 0.
  if (!(r > 0)) return 0;  // negative, zero, or not a number at all
  if (r > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(r);
}

}  // namespace ak
