// The player record: one 150-byte record of player.dat per player, shared by every node.
// The layout is fixed by the files already out there, so it is read and written field by
// field, little-endian, with IEEE single floats for the two item numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ak {

class RecordFile;

inline constexpr size_t kPlayerRecordSize = 150;
inline constexpr const char* kPlayerFile = "player.dat";

// Widths of the text fields.
inline constexpr size_t kRealNameWidth = 30;
inline constexpr size_t kPlayerAliasWidth = 20;
inline constexpr size_t kLastDateWidth = 10;
inline constexpr size_t kWeaponNameWidth = 21;
inline constexpr size_t kProtectionNameWidth = 18;
inline constexpr size_t kKilledTodayWidth = 1;

// Byte offsets of the fields inside a record.
namespace player_offset {
inline constexpr size_t RealName = 0;
inline constexpr size_t PlayerAlias = 30;
inline constexpr size_t BbsUserRecord = 50;
inline constexpr size_t BossVisitsLeft = 52;
inline constexpr size_t LastDate = 54;
inline constexpr size_t Points = 64;
inline constexpr size_t PayoffTotal = 68;
inline constexpr size_t FightsLeft = 72;
inline constexpr size_t Health = 74;
inline constexpr size_t Money = 76;
inline constexpr size_t RobberiesLeft = 80;
inline constexpr size_t Level = 82;
inline constexpr size_t GangMembers = 84;
inline constexpr size_t WeaponName = 86;
inline constexpr size_t WeaponNumber = 107;
inline constexpr size_t WeaponBuyBack = 111;
inline constexpr size_t AttackStrength = 115;
inline constexpr size_t ProtectionName = 117;
inline constexpr size_t ProtectionNumber = 135;
inline constexpr size_t ProtectionBuyBack = 139;
inline constexpr size_t DefensiveStrength = 143;
inline constexpr size_t KilledToday = 145;
inline constexpr size_t BlackjackHandsLeft = 146;
inline constexpr size_t VinnyTalksLeft = 148;
}  // namespace player_offset

// The current caller's player. Text fields hold the text without its trailing blanks; the
// codec pads them with blanks and cuts them to their width when writing. Code that stores a
// longer text and shows it before the record is written should cut it with FitText first.
struct PlayerRecord {
  std::string RealName;          // 30
  std::string PlayerAlias;       // 20
  int16_t BbsUserRecord = 0;
  int16_t BossVisitsLeft = 0;
  std::string LastDate;          // 10: MM-DD-YYYY of the last daily reset
  int32_t Points = 0;
  int32_t PayoffTotal = 0;
  int16_t FightsLeft = 0;
  int16_t Health = 0;
  int32_t Money = 0;
  int16_t RobberiesLeft = 0;
  int16_t Level = 0;
  int16_t GangMembers = 0;
  std::string WeaponName;        // 21
  float WeaponNumber = 0;
  int32_t WeaponBuyBack = 0;
  int16_t AttackStrength = 0;
  std::string ProtectionName;    // 18
  float ProtectionNumber = 0;
  int32_t ProtectionBuyBack = 0;
  int16_t DefensiveStrength = 0;
  std::string KilledToday;       // 1: "Y" or "N"
  int16_t BlackjackHandsLeft = 0;
  int16_t VinnyTalksLeft = 0;

  bool operator==(const PlayerRecord&) const = default;
};

// The 150 bytes of a record.
std::string EncodePlayerRecord(const PlayerRecord& r);
// Reads the first 150 bytes of `bytes` (which must hold at least that many).
PlayerRecord DecodePlayerRecord(std::string_view bytes);

// ---- player.dat as a whole. Callers hold RecordFile::Lock where records must not change
// under them (the alias check and the append; every write takes it itself). ----

// Whole records in the file; a partial record at the end is not counted.
int32_t CountPlayers(const RecordFile& f);
// The first of records 1..count whose RealName is the caller's name: both without trailing
// blanks, without regard to letter case, the caller's name cut to the width of RealName.
// Returns its record number, 0 when no record matches.
int32_t SearchPlayer(const RecordFile& f, int32_t count, std::string_view userName);
// The key of the lock a call holds on its player (KeyLock in the lock file of player.dat):
// the same for every spelling of the caller's name that finds the same record.
uint64_t PlayerLockKey(std::string_view userName);
// Record n (from 1).
PlayerRecord ReadPlayer(const RecordFile& f, int32_t n);
// Writes record n (from 1) under the file lock.
void WritePlayer(const RecordFile& f, int32_t n, const PlayerRecord& r);
// True when the stored alias of one of records 1..count, without trailing blanks, contains
// `candidate` without regard to letter case. An empty candidate is always taken.
bool AliasInUse(const RecordFile& f, int32_t count, std::string_view candidate);
// Appends after the last whole record (over a partial one) and returns the record number.
// The caller holds the lock.
int32_t AppendPlayerLocked(const RecordFile& f, const PlayerRecord& r);
// A new player's record: under one lock, the alias test and the append. Returns the record
// number, or 0 when another player took the alias since the caller chose it.
int32_t SignUpPlayer(const RecordFile& f, const PlayerRecord& r);

// Text cut to `width` (no padding).
std::string FitText(std::string_view text, size_t width);
// Text padded with blanks to `width`, or cut to it.
std::string PadText(std::string_view text, size_t width);
// Without trailing blanks.
std::string TrimRight(std::string_view text);
// Without leading and trailing blanks.
std::string Trim(std::string_view text);
// ASCII upper case (other bytes unchanged).
std::string Upper(std::string_view text);

}  // namespace ak
