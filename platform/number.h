// Numbers from text: the longest leading decimal number of the text (0 when there is none),
// rounded to the nearest integer with halves to even.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ak {

// The longest leading decimal number (leading blanks skipped, optional sign, digits, an
// optional fraction), 0 when the text does not start with one.
double LeadingNumber(std::string_view text);
// Rounded half to even; outside the type's range is a run-time error (Overflow, 6).
int16_t ToInt16(std::string_view text);
int32_t ToInt32(std::string_view text);
// Rounds half to even and range-checks a value already computed.
int16_t RoundToInt16(double v);
int32_t RoundToInt32(double v);

// A count the sysop sets (the daily limits): only the digits of a whole number from 0 to
// 32767, nothing before or after them. nullopt for anything else.
std::optional<int16_t> WholeCount(std::string_view text);
// The nearest whole count to what the text starts with (0 when it starts with no number).
int16_t NearestWholeCount(std::string_view text);

}  // namespace ak
