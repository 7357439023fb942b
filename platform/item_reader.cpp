/*
 * Splits a table's text into items with one cursor, pos_, that only moves forward over a view of
 * the whole contents. AtEnd skips blanks and line ends before every item, Next reads one item and
 * then consumes the single separator after it, and Read turns the end into a run-time error.
 */
#include "platform/item_reader.h"

#include "platform/errors.h"

namespace ak {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
}  // namespace

void ItemReader::SkipLineEnd() {
  if (IsEnd(pos_)) return;
  if (text_[pos_] == '\r') {
    ++pos_;
    // A CR followed by LF is one line end; a lone CR counts by itself.
    if (!IsEnd(pos_) && text_[pos_] == '\n') ++pos_;
  } else if (text_[pos_] == '\n') {
    ++pos_;
  }
}

bool ItemReader::AtEnd() {
  while (!IsEnd(pos_) && (IsBlank(text_[pos_]) || IsLineEnd(text_[pos_]))) ++pos_;
  return IsEnd(pos_);
}

std::optional<std::string> ItemReader::Next() {
  if (AtEnd()) return std::nullopt;
  std::string item;
  if (text_[pos_] == '"') {
    ++pos_;
    while (!IsEnd(pos_) && text_[pos_] != '"' && !IsLineEnd(text_[pos_])) item += text_[pos_++];
    if (!IsEnd(pos_) && text_[pos_] == '"') ++pos_;
    // Anything between the closing quote and the separator is not part of the item.
    while (!IsEnd(pos_) && text_[pos_] != ',' && !IsLineEnd(text_[pos_])) ++pos_;
  } else {
    while (!IsEnd(pos_) && text_[pos_] != ',' && !IsLineEnd(text_[pos_])) item += text_[pos_++];
    while (!item.empty() && IsBlank(item.back())) item.pop_back();
  }
  // Only one separator is consumed, so "a,,b" gives an empty item between the two commas.
  if (!IsEnd(pos_) && text_[pos_] == ',') {
    ++pos_;
  } else {
    SkipLineEnd();
  }
  return item;
}

std::string ItemReader::Read() {
  std::optional<std::string> item = Next();
  if (!item) throw RuntimeError(kErrInputPastEnd, "Input past end");
  return *item;
}

}  // namespace ak
