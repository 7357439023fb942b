/*
 * Converts between PlayerRecord and the 150-byte records of player.dat, and counts, searches,
 * reads, writes and appends those records. Encoding puts each field at its fixed offset through
 * the shared record codec, and decoding first pads short input with blanks. The name search and
 * the alias check both go through ScanRecords, which reads the file in blocks and hands each
 * record's bytes to a predicate until one returns true. WritePlayer takes RecordFile::Lock itself.
 * SignUpPlayer holds one lock across the count, the alias check and the append, and
 * AppendPlayerLocked expects its caller to hold it.
 */
#include "game/player.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "dropfiles/records.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace ak {

namespace {

// The player file's fields through the shared little-endian record codec. Counters are
// 16-bit in memory already, so their range check never fires here.
RecordBytes Bytes(std::string& s) {
  // The mutable view lets the Put helpers write straight into the string that EncodePlayerRecord
  // returns.
  return RecordBytes(reinterpret_cast<uint8_t*>(s.data()), s.size());
}
ConstRecordBytes Bytes(std::string_view s) {
  return ConstRecordBytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

void PutText(std::string& out, size_t offset, std::string_view text, size_t width) {
  ak::PutText(Bytes(out), offset, width, text);
}
void PutI16(std::string& out, size_t offset, int16_t v) { PutInt16(Bytes(out), offset, v); }
void PutI32(std::string& out, size_t offset, int32_t v) { PutInt32(Bytes(out), offset, v); }
void PutFloat(std::string& out, size_t offset, float v) { ak::PutFloat(Bytes(out), offset, v); }

int16_t GetI16(std::string_view in, size_t offset) { return GetInt16(Bytes(in), offset); }
int32_t GetI32(std::string_view in, size_t offset) { return GetInt32(Bytes(in), offset); }
float GetFloat(std::string_view in, size_t offset) { return ak::GetFloat(Bytes(in), offset); }
// Stored text is blank-padded, so trailing blanks are stripped here to keep the in-memory rule
// that text fields hold none.
std::string GetText(std::string_view in, size_t offset, size_t width) {
  return TrimRightBlanks(ak::GetText(Bytes(in), offset, width));
}

}  // namespace

// Only cuts: text shorter than width comes back unchanged, with no blanks added.
std::string FitText(std::string_view text, size_t width) {
  return std::string(text.substr(0, width));
}

std::string PadText(std::string_view text, size_t width) {
  std::string s = FitText(text, width);
  s.resize(width, ' ');
  return s;
}

std::string TrimRight(std::string_view text) { return TrimRightBlanks(text); }

std::string Trim(std::string_view text) { return TrimBlanks(text); }

std::string Upper(std::string_view text) { return UpperAscii(text); }

std::string EncodePlayerRecord(const PlayerRecord& r) {
  namespace o = player_offset;
  // Starts as 150 blanks, and each field then overwrites its own bytes; the offsets run back to
  // back from 0 to 150.
  std::string out(kPlayerRecordSize, ' ');
  PutText(out, o::RealName, r.RealName, kRealNameWidth);
  PutText(out, o::PlayerAlias, r.PlayerAlias, kPlayerAliasWidth);
  PutI16(out, o::BbsUserRecord, r.BbsUserRecord);
  PutI16(out, o::BossVisitsLeft, r.BossVisitsLeft);
  PutText(out, o::LastDate, r.LastDate, kLastDateWidth);
  PutI32(out, o::Points, r.Points);
  PutI32(out, o::PayoffTotal, r.PayoffTotal);
  PutI16(out, o::FightsLeft, r.FightsLeft);
  PutI16(out, o::Health, r.Health);
  PutI32(out, o::Money, r.Money);
  PutI16(out, o::RobberiesLeft, r.RobberiesLeft);
  PutI16(out, o::Level, r.Level);
  PutI16(out, o::GangMembers, r.GangMembers);
  PutText(out, o::WeaponName, r.WeaponName, kWeaponNameWidth);
  PutFloat(out, o::WeaponNumber, r.WeaponNumber);
  PutI32(out, o::WeaponBuyBack, r.WeaponBuyBack);
  PutI16(out, o::AttackStrength, r.AttackStrength);
  PutText(out, o::ProtectionName, r.ProtectionName, kProtectionNameWidth);
  PutFloat(out, o::ProtectionNumber, r.ProtectionNumber);
  PutI32(out, o::ProtectionBuyBack, r.ProtectionBuyBack);
  PutI16(out, o::DefensiveStrength, r.DefensiveStrength);
  PutText(out, o::KilledToday, r.KilledToday, kKilledTodayWidth);
  PutI16(out, o::BlackjackHandsLeft, r.BlackjackHandsLeft);
  PutI16(out, o::VinnyTalksLeft, r.VinnyTalksLeft);
  return out;
}

PlayerRecord DecodePlayerRecord(std::string_view bytes) {
  namespace o = player_offset;
  std::string padded;
  std::string_view in = bytes;
  // Short input is padded with blanks to 150 bytes so that every Get stays in bounds; fields in
  // the padded part decode from blank bytes.
  if (in.size() < kPlayerRecordSize) {
    padded = PadText(bytes, kPlayerRecordSize);
    in = padded;
  }
  PlayerRecord r;
  r.RealName = GetText(in, o::RealName, kRealNameWidth);
  r.PlayerAlias = GetText(in, o::PlayerAlias, kPlayerAliasWidth);
  r.BbsUserRecord = GetI16(in, o::BbsUserRecord);
  r.BossVisitsLeft = GetI16(in, o::BossVisitsLeft);
  r.LastDate = GetText(in, o::LastDate, kLastDateWidth);
  r.Points = GetI32(in, o::Points);
  r.PayoffTotal = GetI32(in, o::PayoffTotal);
  r.FightsLeft = GetI16(in, o::FightsLeft);
  r.Health = GetI16(in, o::Health);
  r.Money = GetI32(in, o::Money);
  r.RobberiesLeft = GetI16(in, o::RobberiesLeft);
  r.Level = GetI16(in, o::Level);
  r.GangMembers = GetI16(in, o::GangMembers);
  r.WeaponName = GetText(in, o::WeaponName, kWeaponNameWidth);
  r.WeaponNumber = GetFloat(in, o::WeaponNumber);
  r.WeaponBuyBack = GetI32(in, o::WeaponBuyBack);
  r.AttackStrength = GetI16(in, o::AttackStrength);
  r.ProtectionName = GetText(in, o::ProtectionName, kProtectionNameWidth);
  r.ProtectionNumber = GetFloat(in, o::ProtectionNumber);
  r.ProtectionBuyBack = GetI32(in, o::ProtectionBuyBack);
  r.DefensiveStrength = GetI16(in, o::DefensiveStrength);
  r.KilledToday = GetText(in, o::KilledToday, kKilledTodayWidth);
  r.BlackjackHandsLeft = GetI16(in, o::BlackjackHandsLeft);
  r.VinnyTalksLeft = GetI16(in, o::VinnyTalksLeft);
  return r;
}

namespace {

// Records are scanned in blocks so that a search over a large file costs few reads.
constexpr int32_t kScanBlock = 2048;

// Folds only ASCII a-z; every other byte must match exactly.
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::string_view TrimRightView(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

// Calls fn(record number, record bytes) for records 1..count until it returns true; returns
// that record number or 0.
template <typename Fn>
int32_t ScanRecords(const RecordFile& f, int32_t count, Fn fn) {
  // Reads up to 2048 records per read: for a count of 5000 the blocks are 1..2048, 2049..4096 and
  // 4097..5000, the last with n = 904.
  for (int32_t first = 1; first <= count; first += kScanBlock) {
    int32_t n = std::min(kScanBlock, count - first + 1);
    std::string block = f.ReadAt(static_cast<int64_t>(first - 1) * kPlayerRecordSize,
                                 static_cast<size_t>(n) * kPlayerRecordSize);
    // A short read yields fewer whole records; a partial record at the end of the block is
    // ignored.
    int32_t got = static_cast<int32_t>(block.size() / kPlayerRecordSize);
    for (int32_t i = 0; i < got; ++i) {
      std::string_view rec(block.data() + static_cast<size_t>(i) * kPlayerRecordSize,
                           kPlayerRecordSize);
      if (fn(first + i, rec)) return first + i;
    }
    if (got < n) break;  // the file shrank under us; nothing more to see
  }
  return 0;
}

}  // namespace

int32_t CountPlayers(const RecordFile& f) {
  // Integer division drops a partial record at the end of the file.
  int64_t records = f.Size() / static_cast<int64_t>(kPlayerRecordSize);
  if (records > INT32_MAX) throw RuntimeError(kErrOverflow, "player.dat too large");
  return static_cast<int32_t>(records);
}

int32_t SearchPlayer(const RecordFile& f, int32_t count, std::string_view userName) {
  // The caller's name is cut to 30 bytes and stripped of trailing blanks, the same treatment the
  // stored RealName gets below.
  std::string_view wanted = TrimRightView(userName.substr(0, kRealNameWidth));
  return ScanRecords(f, count, [&](int32_t, std::string_view rec) {
    std::string_view stored =
        TrimRightView(rec.substr(player_offset::RealName, kRealNameWidth));
    return SameTextIgnoringCase(stored, wanted);
  });
}

uint64_t PlayerLockKey(std::string_view userName) {
  // FNV-1a over the name as SearchPlayer compares it. Two names sharing a key by chance
  // would only keep one of them out while the other plays: one in 2^62.
  std::string wanted = Upper(TrimRightView(userName.substr(0, kRealNameWidth)));
  // Upper makes the key independent of letter case, matching the case-blind comparison in
  // SearchPlayer.
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : wanted) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

PlayerRecord ReadPlayer(const RecordFile& f, int32_t n) {
  // Record numbers start at 1, and SearchPlayer's 0 means that no record was found, so 0 or less
  // is rejected before any offset is computed.
  if (n < 1) throw RuntimeError(kErrBadRecordNumber, "player.dat record " + std::to_string(n));
  // Past the end of the file the read can come back short, and DecodePlayerRecord pads it with
  // blanks.
  std::string bytes = f.ReadAt(static_cast<int64_t>(n - 1) * kPlayerRecordSize,
                               kPlayerRecordSize);
  return DecodePlayerRecord(bytes);
}

void WritePlayer(const RecordFile& f, int32_t n, const PlayerRecord& r) {
  if (n < 1) throw RuntimeError(kErrBadRecordNumber, "player.dat record " + std::to_string(n));
  RecordFile::Lock lock(f);
  f.WriteAt(static_cast<int64_t>(n - 1) * kPlayerRecordSize, EncodePlayerRecord(r));
}

bool AliasInUse(const RecordFile& f, int32_t count, std::string_view candidate) {
  // An empty alias always counts as taken, so a blank alias can never be signed up.
  if (candidate.empty()) return true;
  std::string wanted = Upper(candidate);
  return ScanRecords(f, count, [&](int32_t, std::string_view rec) {
           std::string stored =
               Upper(TrimRightView(rec.substr(player_offset::PlayerAlias, kPlayerAliasWidth)));
           // A substring match: the candidate "Raz" is in use when "Razor" is stored. Upper on
           // both sides makes the match case-blind.
           return stored.find(wanted) != std::string::npos;
         }) != 0;
}

int32_t AppendPlayerLocked(const RecordFile& f, const PlayerRecord& r) {
  // The new record goes right after the last whole record, so a partial tail is overwritten.
  int32_t n = CountPlayers(f) + 1;
  f.WriteAt(static_cast<int64_t>(n - 1) * kPlayerRecordSize, EncodePlayerRecord(r));
  return n;
}

int32_t SignUpPlayer(const RecordFile& f, const PlayerRecord& r) {
  RecordFile::Lock lock(f);
  // The count, the check and the append all happen under one lock; 0 means that the alias was
  // found taken.
  if (AliasInUse(f, CountPlayers(f), r.PlayerAlias)) return 0;
  return AppendPlayerLocked(f, r);
}

}  // namespace ak
