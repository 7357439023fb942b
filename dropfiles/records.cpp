/*
 * Implements the text helpers, the line reader and writer for text drop files, and the
 * bounds-checked little-endian codecs for fixed-layout records. ReadDropBytes fetches a file's
 * bytes, SplitLines cuts them into lines, and LineTable keeps exactly the format's count of them,
 * so a line the file lacks reads as empty. LineTable's number getters go through Text, which trims
 * blanks first. LineWriter appends each field followed by its line end and counts the lines. Every
 * record getter and putter reaches CheckField before touching a byte, so a field that runs past
 * the span throws and leaves the record unchanged.
 */
#include "dropfiles/records.h"

#include <bit>

#include <algorithm>
#include <optional>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/number.h"

namespace ak {

// ---- text helpers ----

std::string TrimLeftBlanks(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(text.substr(b));
}

std::string TrimRightBlanks(std::string_view text) {
  size_t e = text.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(text.substr(0, e + 1));
}

std::string TrimBlanks(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  // With no non-blank character, find_last_not_of would also give npos, and e - b + 1 would be
  // meaningless, so return early. For "  ab ", b = 2 and e = 3, giving substr(2, 2) = "ab".
  if (b == std::string_view::npos) return {};
  size_t e = text.find_last_not_of(' ');
  return std::string(text.substr(b, e - b + 1));
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // The length test short-circuits before two uppercase copies are built; since only ASCII letters
  // change, unequal lengths can never compare equal anyway.
  return a.size() == b.size() && UpperAscii(a) == UpperAscii(b);
}

std::string Mid(std::string_view text, size_t pos, size_t n) {
  // substr throws when pos is past the end, so any pos at or beyond the size yields "" instead.
  if (pos >= text.size()) return {};
  return std::string(text.substr(pos, n));
}

std::string Right(std::string_view text, size_t n) {
  // Right("ABCDE", 2) takes substr(3), which is "DE".
  return std::string(text.size() <= n ? text : text.substr(text.size() - n));
}

// ---- line files ----

std::vector<std::string> SplitLines(std::string_view text, size_t maxLines) {
  std::vector<std::string> lines;
  // Only a Ctrl-Z that is the very last byte is dropped, and only one of them.
  if (!text.empty() && text.back() == '\x1a') text.remove_suffix(1);
  size_t i = 0;
  // Once maxLines lines are taken, the rest of the text is ignored unread.
  while (i < text.size() && lines.size() < maxLines) {
    size_t end = text.find_first_of("\r\n", i);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(i));
      break;
    }
    lines.emplace_back(text.substr(i, end - i));
    i = end + 1;
    // A CR directly followed by LF is consumed as one ending. A lone CR or LF ends one line. When
    // the ending is the last byte, i reaches the size and no empty line is added.
    if (text[end] == '\r' && i < text.size() && text[i] == '\n') ++i;
  }
  return lines;
}

std::string LineEndOf(std::string_view text) {
  size_t lf = text.find('\n');
  // Only the first LF decides: bare when it opens the text or follows anything but CR. A file with
  // no LF at all, even one using bare CRs, gets "\r\n".
  return lf != std::string_view::npos && (lf == 0 || text[lf - 1] != '\r') ? "\n" : "\r\n";
}

LineTable::LineTable(std::vector<std::string> lines, size_t count) : lines_(std::move(lines)) {
  if (lines_.size() > count) lines_.resize(count);
  present_ = lines_.size();
  lines_.resize(count);
}

std::string ReadDropBytes(const Files& files, const std::string& path) {
  // A path that is not a regular file is error 75 when something exists there and error 53 when
  // nothing does.
  if (!files.IsRegularFile(path)) {
    if (files.Exists(path)) throw RuntimeError(kErrPathFileAccess, path + ": not a plain file");
    throw RuntimeError(kErrFileNotFound, path + ": file not found");
  }
  std::optional<std::string> data = files.Read(path);
  // A failed read is reported as not found, like a missing file.
  if (!data) throw RuntimeError(kErrFileNotFound, path + ": file not found");
  return *data;
}

LineTable LineTable::Load(const Files& files, const std::string& path, size_t count) {
  return LineTable(SplitLines(ReadDropBytes(files, path), count), count);
}

const std::string& LineTable::Raw(size_t n) const {
  static const std::string kEmpty;
  return n >= 1 && n <= lines_.size() ? lines_[n - 1] : kEmpty;
}

int16_t LineTable::Int16(size_t n) const { return ToInt16(Text(n)); }
int32_t LineTable::Int32(size_t n) const { return ToInt32(Text(n)); }

bool LineTable::FitsInt16(size_t n) const {
  double v = LeadingNumber(Text(n));
  // These are the same half-step bounds ClampedInt16 tests, so a line fails here exactly when
  // ClampedInt16 replaces it with a limit. 32767.5 fails and clamps to 32767.
  return v >= -32768.5 && v < 32767.5;  // what rounds into range
}

int16_t LineTable::ClampedInt16(size_t n) const {
  double v = LeadingNumber(Text(n));
  // The limits are applied before rounding, so RoundToInt16 only receives values inside the
  // window.
  if (v >= 32767.5) return 32767;
  if (v < -32768.5) return -32768;
  return RoundToInt16(v);
}

LineWriter& LineWriter::Add(std::string_view text) {
  data_.append(text);
  // The last line gets its ending too, so the output always ends with line_end_ unless it is
  // empty.
  data_.append(line_end_);
  ++lines_;
  return *this;
}

LineWriter& LineWriter::Add(int64_t number) { return Add(std::to_string(number)); }

// ---- fixed-layout record fields ----

namespace {
void CheckField(size_t recSize, size_t offset, size_t size) {
  // Comparing size against recSize - offset, after offset is known not to exceed recSize, keeps
  // offset + size from wrapping. Example: a 4-byte record with offset 1 and size 4 gives 4 > 3, so
  // it throws.
  if (offset > recSize || size > recSize - offset) {
    throw RuntimeError(kErrSubscriptOutOfRange, "record field outside the record");
  }
}
}  // namespace

uint16_t GetUInt16(ConstRecordBytes rec, size_t offset) {
  CheckField(rec.size(), offset, 2);
  // The low byte comes first; the bytes promote to int before the shift.
  return static_cast<uint16_t>(rec[offset] | (rec[offset + 1] << 8));
}

int16_t GetInt16(ConstRecordBytes rec, size_t offset) {
  // The same two bytes read as signed: 35124 becomes 35124 - 65536 = -30412.
  return static_cast<int16_t>(GetUInt16(rec, offset));
}

int32_t GetInt32(ConstRecordBytes rec, size_t offset) {
  CheckField(rec.size(), offset, 4);
  // Each byte is widened to uint32_t before shifting, so the top byte is never shifted into a
  // signed int.
  uint32_t v = static_cast<uint32_t>(rec[offset]) | static_cast<uint32_t>(rec[offset + 1]) << 8 |
               static_cast<uint32_t>(rec[offset + 2]) << 16 |
               static_cast<uint32_t>(rec[offset + 3]) << 24;
  return static_cast<int32_t>(v);
}

uint8_t GetByte(ConstRecordBytes rec, size_t offset) {
  CheckField(rec.size(), offset, 1);
  return rec[offset];
}

float GetFloat(ConstRecordBytes rec, size_t offset) {
  // The float's bits are the little-endian 32-bit word unchanged.
  return std::bit_cast<float>(static_cast<uint32_t>(GetInt32(rec, offset)));
}

void PutFloat(RecordBytes rec, size_t offset, float value) {
  PutInt32(rec, offset, static_cast<int32_t>(std::bit_cast<uint32_t>(value)));
}

std::string GetText(ConstRecordBytes rec, size_t offset, size_t size) {
  CheckField(rec.size(), offset, size);
  return std::string(reinterpret_cast<const char*>(rec.data() + offset), size);
}

std::string GetCleanText(ConstRecordBytes rec, size_t offset, size_t size) {
  std::string text = GetText(rec, offset, size);
  // NULs become blanks so TrimBlanks strips NUL padding as well. A NUL between other characters
  // stays in the text as a blank.
  std::replace(text.begin(), text.end(), '\0', ' ');
  return TrimBlanks(text);
}

void PutUInt16(RecordBytes rec, size_t offset, int64_t value) {
  CheckField(rec.size(), offset, 2);
  // Both the bounds and the value are checked before either byte is written.
  if (value < 0 || value > 65535) throw RuntimeError(kErrOverflow, "16-bit field overflow");
  rec[offset] = static_cast<uint8_t>(value & 0xFF);
  rec[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void PutInt16(RecordBytes rec, size_t offset, int64_t value) {
  if (value < -32768 || value > 32767) throw RuntimeError(kErrOverflow, "16-bit field overflow");
  // A negative value becomes its two's-complement word: -2 & 0xFFFF = 65534, stored as FE FF.
  PutUInt16(rec, offset, value & 0xFFFF);
}

void PutInt32(RecordBytes rec, size_t offset, int32_t value) {
  CheckField(rec.size(), offset, 4);
  uint32_t v = static_cast<uint32_t>(value);
  // Byte i holds bits 8i to 8i + 7, lowest byte first.
  for (int i = 0; i < 4; ++i) rec[offset + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

void PutByte(RecordBytes rec, size_t offset, int64_t value) {
  CheckField(rec.size(), offset, 1);
  if (value < 0 || value > 255) {
    throw RuntimeError(kErrIllegalFunctionCall, "byte field outside 0..255");
  }
  rec[offset] = static_cast<uint8_t>(value);
}

void PutText(RecordBytes rec, size_t offset, size_t size, std::string_view text) {
  CheckField(rec.size(), offset, size);
  for (size_t i = 0; i < size; ++i) {
    // Text shorter than the field is padded with blanks; longer text is cut at size.
    rec[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{' '};
  }
}

std::string SpliceRecord(const std::string& file, ConstRecordBytes image) {
  std::string out(reinterpret_cast<const char*>(image.data()), image.size());
  // When the file is no longer than the image, the result is the image alone: "ol" spliced with
  // "NEW" gives "NEW".
  if (file.size() > image.size()) out.append(file, image.size(), std::string::npos);
  return out;
}

}  // namespace ak
