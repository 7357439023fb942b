// The reader shared by the game's text tables (weapons.dat, protect.dat, punks.dat,
// ripoff.dat, jtalk.dat, wall.dat, lastwin.dat): values separated by commas and
// line ends, the way comma-separated console input is read.
//
//  - An item starts after blanks (spaces, tabs) and line ends are skipped.
//  - An item that opens with a double quote runs to the next double quote; the quotes are not
//    part of it, and whatever follows up to the next comma or line end is skipped. A quote
//    left open ends at the end of its line, so one bad line cannot swallow the rest of a file.
//  - Any other item runs to the next comma or line end; blanks around it are dropped.
//  - A line end is CR LF, a lone CR or a lone LF (tables edited on Linux work as well).
//  - A Ctrl-Z ends the data, as it does in DOS text files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ak {

class ItemReader {
 public:
  // `contents` must outlive the reader.
  explicit ItemReader(std::string_view contents) : text_(contents) {}

  // True when nothing but blanks and line ends is left: the "end of file" test of the table
  // loops, so a file that ends with empty lines does not read one item too many.
  bool AtEnd();
  // The next item, or nullopt at the end.
  std::optional<std::string> Next();
  // The next item; reading past the end is a run-time error (Input past end, 62).
  std::string Read();

 private:
  bool IsEnd(size_t i) const { return i >= text_.size() || text_[i] == '\x1a'; }
  void SkipLineEnd();

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace ak
