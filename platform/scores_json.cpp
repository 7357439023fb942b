#include "platform/scores_json.h"

#include <cstdio>

#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/item_reader.h"
#include "platform/machine.h"

namespace ak {

namespace {

// A JSON string of CP437 text. Every byte is the glyph a DOS screen shows for it, so a
// control byte in an alias comes out as its picture rather than as an escape; the few
// characters JSON reserves are escaped, and so are the ones that would end an HTML script
// block if a page pasted the file into one.
std::string JsonString(const std::string& cp437) {
  std::string out = "\"";
  for (unsigned char c : cp437) {
    char32_t u = Cp437ToUnicode(c);
    switch (u) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'<': out += "\\u003c"; break;
      case U'>': out += "\\u003e"; break;
      case U'&': out += "\\u0026"; break;
      default:
        if (u < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(u));
          out += buf;
        } else {
          AppendUtf8(out, u);
        }
    }
  }
  return out + "\"";
}

std::string IsoTime(const DateTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

}  // namespace

std::string FormatScoresJson(const ScoresSnapshot& s) {
  std::string out = "{\n";
  out += "  \"schema\": " + std::to_string(kScoresJsonSchema) + ",\n";
  out += "  \"game\": " + JsonString(s.game) + ",\n";
  out += "  \"written\": \"" + IsoTime(s.written) + "\",\n";
  out += "  \"players\": " + std::to_string(s.players) + ",\n";
  out += "  \"lastWinner\": " + (s.lastWinner ? JsonString(*s.lastWinner) : "null") + ",\n";
  out += "  \"topTen\": [";
  for (size_t i = 0; i < s.topTen.size(); ++i) {
    const ScoreEntry& e = s.topTen[i];
    out += i == 0 ? "\n" : ",\n";
    out += "    {\"rank\": " + std::to_string(e.rank) + ", \"alias\": " + JsonString(e.alias) +
           ", \"points\": " + std::to_string(e.points) + "}";
  }
  out += s.topTen.empty() ? "]\n" : "\n  ]\n";
  out += "}\n";
  return out;
}

std::string ScoresJsonPath(const std::string& bulletinPath) {
  size_t fileStart = FileNameStart(bulletinPath);
  size_t dot = bulletinPath.rfind('.');
  // A dot before the file name belongs to a directory ("..\BBS\TOPTEN").
  size_t end = dot == std::string::npos || dot < fileStart ? bulletinPath.size() : dot;
  return bulletinPath.substr(0, end) + ".json";
}

std::optional<std::string> ReadLastWinner(const Files& files) {
  if (FileMissing(files, kLastWinFile) != 0) return std::nullopt;
  std::optional<std::string> text = files.Read(kLastWinFile);
  if (!text) return std::nullopt;
  ItemReader in(*text);
  std::optional<std::string> name = in.Next();
  if (!name) return std::nullopt;
  size_t end = name->find_last_not_of(' ');
  name->erase(end == std::string::npos ? 0 : end + 1);
  return name;
}

bool IsEmptyPlace(int32_t points, const std::string& name) {
  return points == 0 && name == "NO NAME";
}

}  // namespace ak
