// Building blocks of the drop-file code: the line reader for the text formats (DOOR.SYS and
// its kin) and the little-endian field codecs for the fixed-layout PCBoard records.
//
// Text files come from DOS and Linux BBS software alike, so a line may end in CR LF, a bare
// LF or a bare CR, and a Ctrl-Z as the very last byte ends the text the way DOS editors left
// it. Binary records are
// read and written field by field; nothing is ever cast to a struct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ak {

class Files;

// ---- text helpers ----

// Blanks (code 32 only, as the BBS software pads) removed on both sides.
std::string TrimBlanks(std::string_view text);
std::string TrimLeftBlanks(std::string_view text);
std::string TrimRightBlanks(std::string_view text);
std::string UpperAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
// Characters [pos, pos + n) of the text, cut to what exists (never throws).
std::string Mid(std::string_view text, size_t pos, size_t n = std::string_view::npos);
// The last n characters (the whole text when it is shorter).
std::string Right(std::string_view text, size_t n);

// ---- line files ----

// A drop file's bytes: missing is run-time error 53, something other than a plain file (a
// directory, a FIFO that would block, a device) is error 75.
std::string ReadDropBytes(const Files& files, const std::string& path);

// Splits text into at most `maxLines` lines (CR LF, LF or CR ends a line; a Ctrl-Z as the
// last byte is the DOS end of text and dropped, one anywhere else is part of its line). A
// last line without an ending counts; an ending at the very end adds no empty line.
std::vector<std::string> SplitLines(std::string_view text, size_t maxLines);

// The line end a text file uses, judged by its first line: a bare LF (as Linux BBS software
// writes) or CR LF (also for a file with no line end at all).
std::string LineEndOf(std::string_view text);

// The first `count` lines of a text drop file, numbered from 1. Lines past the end of the
// file are empty, as are lines the file does not have.
class LineTable {
 public:
  LineTable(std::vector<std::string> lines, size_t count);
  // Reads `path` through the file service; a missing file is run-time error 53.
  static LineTable Load(const Files& files, const std::string& path, size_t count);

  // The line as read ("" when absent or out of range).
  const std::string& Raw(size_t n) const;
  // The line with its blanks removed on both sides.
  std::string Text(size_t n) const { return TrimBlanks(Raw(n)); }
  // Numbers: the leading decimal number of the trimmed line (overflow is error 6).
  int16_t Int16(size_t n) const;
  int32_t Int32(size_t n) const;
  // A 16-bit number that may not fit (a count the BBS keeps wider): the nearest value that
  // does; FitsInt16 tells whether it had to be brought into range.
  int16_t ClampedInt16(size_t n) const;
  bool FitsInt16(size_t n) const;
  // A yes flag: the trimmed line equals "Y".
  bool Yes(size_t n) const { return Text(n) == "Y"; }
  // How many lines the file actually had (at most the format's count).
  size_t present() const { return present_; }
  size_t count() const { return lines_.size(); }

 private:
  std::vector<std::string> lines_;
  size_t present_ = 0;
};

// Builds a text drop file: one line per field, each ended by CR LF or the line end given.
class LineWriter {
 public:
  explicit LineWriter(std::string_view lineEnd = "\r\n") : line_end_(lineEnd) {}
  LineWriter& Add(std::string_view text);
  LineWriter& Add(int64_t number);
  LineWriter& Add(int32_t number) { return Add(static_cast<int64_t>(number)); }
  LineWriter& Add(int16_t number) { return Add(static_cast<int64_t>(number)); }
  LineWriter& Add(const char* text) { return Add(std::string_view(text)); }
  LineWriter& Add(const std::string& text) { return Add(std::string_view(text)); }
  const std::string& data() const { return data_; }
  size_t lines() const { return lines_; }

 private:
  std::string data_;
  size_t lines_ = 0;
  std::string line_end_;
};

// ---- fixed-layout record fields (little-endian, blank-padded text) ----

using RecordBytes = std::span<uint8_t>;
using ConstRecordBytes = std::span<const uint8_t>;

int16_t GetInt16(ConstRecordBytes rec, size_t offset);
uint16_t GetUInt16(ConstRecordBytes rec, size_t offset);
int32_t GetInt32(ConstRecordBytes rec, size_t offset);
uint8_t GetByte(ConstRecordBytes rec, size_t offset);
// An IEEE single-precision float, little-endian.
float GetFloat(ConstRecordBytes rec, size_t offset);
// The field's bytes as text, unchanged (blanks and NULs included).
std::string GetText(ConstRecordBytes rec, size_t offset, size_t size);
// The field as text with every NUL turned into a blank and blanks trimmed on both sides.
std::string GetCleanText(ConstRecordBytes rec, size_t offset, size_t size);

// Values outside the field's range are run-time errors: a 16-bit number outside
// -32768..32767 is Overflow (6); a byte value outside 0..255 is Illegal Function Call (5).
void PutInt16(RecordBytes rec, size_t offset, int64_t value);
// An unsigned 16-bit word (0..65535), for DOS day numbers that pass 32767.
void PutUInt16(RecordBytes rec, size_t offset, int64_t value);
void PutInt32(RecordBytes rec, size_t offset, int32_t value);
void PutByte(RecordBytes rec, size_t offset, int64_t value);
void PutFloat(RecordBytes rec, size_t offset, float value);
// Text from the left, padded with blanks or cut to `size`.
void PutText(RecordBytes rec, size_t offset, size_t size, std::string_view text);

// `file` with its first bytes replaced by `image` (the rest of the file kept), for rewriting
// record 1 of a file through a whole-file replace.
std::string SpliceRecord(const std::string& file, ConstRecordBytes image);

}  // namespace ak
