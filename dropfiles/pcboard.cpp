// The PCBoard family: PCBOARD.SYS (one 128-byte record), PCBOARD.DAT (for the path of the
// users file), the caller's 400-byte record in the users file, and the USERS.SYS header
// (258 bytes, or 285 from version 1500 on). Every record is kept as an image so that the
// writers change only the bytes they name.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "dropfiles/drop_common.h"
#include "dropfiles/dropfiles.h"
#include "dropfiles/records.h"
#include "platform/files.h"
#include "platform/number.h"

namespace ak {

namespace {

// One PCBOARD.SYS record; LoadPcbSys copies exactly this many bytes from the start of the file and
// ignores the rest.
constexpr size_t kPcbSysSize = 128;
// Size of one users-file record; record n begins at (n - 1) * 400, so record 3 starts at byte 800.
constexpr size_t kUserRecordSize = 400;
// Bytes of the USERS.SYS header that are always read; the extended size below is needed only when
// the version word at offset 0 is at least kExtendedHeaderVersion.
constexpr size_t kUsersHeaderSize = 258;
constexpr size_t kUsersHeaderSize15 = 285;
constexpr int16_t kExtendedHeaderVersion = 1500;
// Errors in the USERS.SYS reader and in the writers carry no location of their own.
constexpr int16_t kNoLocation = 0;

// Only the exact two characters "-1" count as on; " 0", blanks or any other text read as off,
// which matches the "-1" / " 0" pair WritePcbSys puts back.
bool IsMinusOne(ConstRecordBytes rec, size_t offset) { return GetText(rec, offset, 2) == "-1"; }

// YYMMDD as MM-DD-YY.
std::string YymmddToDate(const std::string& yymmdd) {
  // For example "950312" gives "03-12-95"; DateToYymmdd below turns it back into "950312" when the
  // record is written.
  return Mid(yymmdd, 2, 2) + "-" + Mid(yymmdd, 4, 2) + "-" + Mid(yymmdd, 0, 2);
}

// MM-DD-YY as YYMMDD (characters 7-8, 1-2 and 4-5).
std::string DateToYymmdd(const std::string& date) {
  return Mid(date, 6, 2) + Mid(date, 0, 2) + Mid(date, 3, 2);
}

// Drops the last nine characters, the length of "USERS.SYS", and puts PCBOARD.SYS in their place,
// so "C:\PCB\USERS.SYS" gives "C:\PCB\PCBOARD.SYS"; a path shorter than nine characters gives just
// "PCBOARD.SYS".
std::string PcbSysPathBeside(const std::string& usersSysPath) {
  return usersSysPath.substr(0, usersSysPath.size() - std::min<size_t>(9, usersSysPath.size())) +
         "PCBOARD.SYS";
}

// The fields PCBOARD.SYS gives both PCBoard readers.
void TakePcbSysFields(CallerState& cs, bool full) {
  // With full false, Password, MinutesOn, Language and UserName are left as they were;
  // ReadUsersSys takes the name and password from the USERS.SYS header instead.
  ConstRecordBytes r(cs.PcbSysImage);
  cs.LocalDisplay = IsMinusOne(r, 0) ? -1 : 0;
  cs.PrinterOn = IsMinusOne(r, 2) ? -1 : 0;
  cs.PageBell = IsMinusOne(r, 4) ? -1 : 0;
  cs.CallerAlarm = IsMinusOne(r, 6) ? -1 : 0;
  cs.SysopFlag = TrimBlanks(GetText(r, 8, 1));
  // Error correction is kept as 1, not -1 as the other flags are; WritePcbSys does not write this
  // byte back.
  cs.ErrorCorrecting = IsMinusOne(r, 9) ? 1 : 0;
  bool graphics = GetText(r, 11, 1) == "Y";
  cs.GraphicsText = graphics ? "Y" : "N";
  // Only "Y" turns colour on; any other byte gives "N" and ColorMode 0.
  cs.ColorMode = graphics ? -1 : 0;
  cs.NodeChatFlag = GetText(r, 12, 1);
  cs.PortSpeed = TrimBlanks(GetText(r, 13, 5));
  cs.BaudRate = UpperAscii(TrimBlanks(GetText(r, 18, 5)));
  cs.UserRecord = GetInt16(r, 23);
  cs.FirstName = TrimBlanks(GetText(r, 25, 15));
  if (full) cs.Password = TrimBlanks(GetText(r, 40, 12));
  cs.LogonMinute = GetInt16(r, 52);
  if (full) cs.MinutesOn = GetInt16(r, 54);
  cs.LogonTime = GetText(r, 56, 5);
  cs.TimeAllowed = GetInt16(r, 61);
  // The file holds kilobytes and CallerState holds bytes: 64 gives 65536, and WritePcbSys divides
  // by 1024 again, so 65536 goes back as 64.
  cs.KBytesAllowed = static_cast<int32_t>(GetInt16(r, 63)) * 1024;
  cs.Conference = GetText(r, 65, 1);
  if (full) cs.Language = GetText(r, 80, 4);
  if (full) cs.UserName = TrimBlanks(GetText(r, 84, 25));
  cs.TimeLeftAtEntry = GetInt16(r, 109);
  cs.NodeNumber = GetByte(r, 111);
  // The port is a single digit character at offset 125.
  cs.ComPort = ToInt16(GetText(r, 125, 1));
}

// Reads PCBOARD.SYS record 1 into the image; false when the file is shorter than a record.
bool LoadPcbSys(Screen& s, const std::string& path) {
  // A missing file also gives false, so callers treat it the same as a short one.
  if (!s.platform().files.Exists(path)) return false;
  std::string data = ReadDropBytes(s.platform().files, path);
  if (data.size() < kPcbSysSize) return false;
  std::copy_n(data.begin(), kPcbSysSize, s.cs().PcbSysImage.begin());
  return true;
}

// A PCBoard users-file record must lie whole inside the file: a number past the end would
// otherwise read an empty record and later write one onto the end of the BBS's file.
int64_t UserRecordOffset(const CallerState& cs, const RecordFile& file) {
  // Widened to 64 bits before multiplying so a large int16 record number cannot overflow; record 3
  // needs a file of at least 1200 bytes. OpenUsersFile has already rejected numbers below 1, which
  // would give a negative offset.
  int64_t offset = (static_cast<int64_t>(cs.UserRecord) - 1) * kUserRecordSize;
  if (offset + static_cast<int64_t>(kUserRecordSize) > file.Size()) {
    throw RuntimeError(kErrInputPastEnd, "users file record past the end of the file");
  }
  return offset;
}

RecordFile OpenUsersFile(Screen& s) {
  const CallerState& cs = s.cs();
  Files& files = s.platform().files;
  // Checked before UserRecordOffset so that record 0 or a negative number never turns into a
  // negative file offset.
  if (cs.UserRecord < 1) throw RuntimeError(kErrBadRecordNumber, "users file record below 1");
  if (cs.UsersFilePath.empty() || !files.IsRegularFile(cs.UsersFilePath)) {
    throw RuntimeError(kErrFileNotFound, cs.UsersFilePath + ": users file not found");
  }
  return RecordFile::Open(files, cs.UsersFilePath);
}

void LoadUserRecord(Screen& s) {
  CallerState& cs = s.cs();
  RecordFile file = OpenUsersFile(s);
  std::string rec = file.ReadAt(UserRecordOffset(cs, file), kUserRecordSize);
  // A short read is an error rather than a record padded with zeros.
  if (rec.size() < kUserRecordSize) throw RuntimeError(kErrInputPastEnd, "users file cut short");
  std::copy_n(rec.begin(), kUserRecordSize, cs.PcbUserImage.begin());
}

// The header image in use: the extended one from version 1500 on.
RecordBytes UsersHeader(CallerState& cs) {
  // Both images are filled from the start of the same file, so either one holds the first 258
  // bytes; the writers change whichever one this returns.
  if (cs.UsersHeaderVersion >= kExtendedHeaderVersion) return RecordBytes(cs.UsersHeaderImage15);
  return RecordBytes(cs.UsersHeaderImage);
}

void WriteUserRecord(Screen& s) {
  CallerState& cs = s.cs();
  // Only these fields are put into the image; every other byte of the 400 stays as LoadUserRecord
  // read it.
  RecordBytes u(cs.PcbUserImage);
  PutText(u, 25, 24, cs.Location);
  PutText(u, 61, 13, cs.DataPhone);
  PutText(u, 74, 13, cs.HomePhone);
  PutText(u, 87, 6, DateToYymmdd(cs.LastCallDate));
  PutText(u, 98, 1, cs.ExpertMode);
  PutText(u, 99, 1, cs.Protocol);
  PutText(u, 101, 6, cs.LastNewFilesScan);
  PutByte(u, 107, cs.SecurityLevel);
  PutInt16(u, 108, cs.TimesOn);
  PutByte(u, 110, cs.PageLength);
  PutInt16(u, 111, cs.Uploads);
  PutInt16(u, 113, cs.Downloads);
  PutText(u, 123, 30, cs.Comment);
  PutText(u, 185, 6, cs.ExpirationDate);

  // The file is opened again and the offset is checked against its size at write time, under the
  // lock, so a file that is now too short throws instead of having a record written onto its end.
  RecordFile file = OpenUsersFile(s);
  RecordFile::Lock lock(file);
  file.WriteAt(UserRecordOffset(cs, file),
               std::string(reinterpret_cast<const char*>(u.data()), u.size()));
}

void WritePcbSys(Screen& s, const std::string& path, bool withLanguage) {
  CallerState& cs = s.cs();
  RecordBytes r(cs.PcbSysImage);
  // Any value other than -1 is written as " 0".
  PutText(r, 0, 2, cs.LocalDisplay == -1 ? "-1" : " 0");
  PutText(r, 2, 2, cs.PrinterOn == -1 ? "-1" : " 0");
  PutText(r, 4, 2, cs.PageBell == -1 ? "-1" : " 0");
  PutText(r, 6, 2, cs.CallerAlarm == -1 ? "-1" : " 0");
  PutText(r, 8, 1, cs.SysopFlag);
  PutText(r, 11, 1, cs.GraphicsText);
  PutText(r, 12, 1, cs.NodeChatFlag);
  PutInt16(r, 54, cs.MinutesOn);
  // Rounded back to kilobytes: 65536 bytes gives 64.
  PutInt16(r, 63, RoundToInt32(cs.KBytesAllowed / 1024.0));
  // Only the PCBOARD.SYS path passes true; the USERS.SYS reader never loads Language, so writing
  // it there would put an unread value into the file.
  if (withLanguage) PutText(r, 80, 4, TrimBlanks(cs.Language));
  // Written where TimeLeftAtEntry was read, so the file carries the time left now rather than the
  // time left at entry.
  PutInt16(r, 109, cs.TimeLeft);

  Files& files = s.platform().files;
  // The new contents are built from the file's current bytes, or from an empty string when Read
  // gives nothing, together with the edited image, and then replace the file whole.
  files.ReplaceWhole(path, SpliceRecord(files.Read(path).value_or(""), r));
}

// Day number of a YYMMDD text; an all-zero date (no expiry) gives 0. Years below 80 are
// 20YY: BBSes set expiry dates years ahead, well past 1999. The field is a 16-bit word,
// which ends in June 2079.
int32_t ExpiryDayNumber(const std::string& yymmdd) {
  const int yy = ToInt16(Mid(yymmdd, 0, 2));
  const int mm = ToInt16(Mid(yymmdd, 2, 2));
  const int dd = ToInt16(Mid(yymmdd, 4, 2));
  const bool none = yy == 0 && mm == 0 && dd == 0;
  // "251231" gives year 2025 and "991231" gives 1999; "000000" keeps 1900 with month and day 0,
  // which DayNumber turns into 0.
  const int year = (yy < 80 && !none ? 2000 : 1900) + yy;
  // Clamped so that PutUInt16 in WriteUsersSys always gets a value that fits the 16-bit word.
  return std::min<int32_t>(DayNumber(year, mm, dd), 65535);
}

}  // namespace

// Counts days with Jan 1 1900 as day 1, using hundredths of a year of 365.25 days; for example
// 2000-03-01 gives (73050000 - 69397500) / 100 + 1 + 59 = 36585.
int32_t DayNumber(int year, int month, int day) {
  static const int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int64_t n = static_cast<int64_t>(year) * 36525;
  // year * 36525 is a multiple of 100 exactly when the year divides by 4; for those years January
  // and February lose one day through truncation, so the leap day counts only from March.
  if (n % 100 == 0 && month < 3) n -= 1;
  n = (n - 1900LL * 36525) / 100;
  n += day;
  // A month outside 1 to 12 adds nothing, as with the all-zero expiry date.
  if (month >= 1 && month <= 12) n += kDaysBefore[month - 1];
  return RoundToInt32(static_cast<double>(n));
}

void ReadPcboardDat(Screen& s) {
  CallerState& cs = s.cs();
  // A PCBDAT environment variable, when set and not empty, takes precedence over the path worked
  // out from the drop file.
  const char* env = std::getenv("PCBDAT");
  cs.PcbDatPath = env ? env : "";
  if (cs.PcbDatPath.empty()) {
    const std::string& d = cs.DropFilePath;
    // Callers set DropFileType first: type 1 swaps the last three characters for DAT
    // ("PCBOARD.SYS" becomes "PCBOARD.DAT"), type 2 swaps the nine of "USERS.SYS" for
    // "PCBOARD.DAT", and any other type leaves the path empty.
    if (cs.DropFileType == 1) {
      cs.PcbDatPath = d.substr(0, d.size() - std::min<size_t>(3, d.size())) + "DAT";
    } else if (cs.DropFileType == 2) {
      cs.PcbDatPath = d.substr(0, d.size() - std::min<size_t>(9, d.size())) + "PCBOARD.DAT";
    }
  }
  LineTable dat = LineTable::Load(s.platform().files, cs.PcbDatPath, 119);
  if (dat.present() < 29) {
    throw RuntimeError(kErrInputPastEnd, cs.PcbDatPath + ": too few lines");
  }
  cs.UsersFilePath = dat.Raw(29);
}

void ReadPcboardSys(Screen& s) {
  CallerState& cs = s.cs();
  // Set before ReadPcboardDat, which uses it to find PCBOARD.DAT.
  cs.DropFileType = 1;
  CheckDropFile(s, cs.DropFilePath, kCodePcboardSys);
  WithErrorTrap(s, kCodePcboardSys, [&] {
    if (!LoadPcbSys(s, cs.DropFilePath)) PcboardSysUnreadable(s);
    TakePcbSysFields(cs, true);
    // With no baud rate the program ends with code 0 before PCBOARD.DAT or the users file is
    // opened.
    if (cs.BaudRate.empty()) throw ProgramExit(0);
    ReadPcboardDat(s);
    LoadUserRecord(s);
    // The same offsets WriteUserRecord writes back; the YYMMDD date becomes MM-DD-YY here and
    // YYMMDD again on writing.
    ConstRecordBytes u(cs.PcbUserImage);
    cs.Location = TrimBlanks(GetText(u, 25, 24));
    cs.DataPhone = TrimBlanks(GetText(u, 61, 13));
    cs.HomePhone = TrimBlanks(GetText(u, 74, 13));
    cs.LastCallDate = YymmddToDate(GetText(u, 87, 6));
    cs.ExpertMode = GetText(u, 98, 1);
    cs.Protocol = GetText(u, 99, 1);
    cs.LastNewFilesScan = GetText(u, 101, 6);
    cs.SecurityLevel = GetByte(u, 107);
    cs.TimesOn = GetInt16(u, 108);
    cs.PageLength = GetByte(u, 110);
    cs.Uploads = GetInt16(u, 111);
    cs.Downloads = GetInt16(u, 113);
    cs.Comment = GetText(u, 123, 30);
    cs.ElapsedField = GetInt16(u, 183);
    cs.ExpirationDate = GetText(u, 185, 6);
  });
}

void ReadUsersSys(Screen& s) {
  CallerState& cs = s.cs();
  // Set before ReadPcboardDat, which then looks for PCBOARD.DAT beside USERS.SYS; unlike
  // ReadPcboardSys there is no CheckDropFile call, so open errors surface inside the trap.
  cs.DropFileType = 2;
  WithErrorTrap(s, kNoLocation, [&] {
    if (!LoadPcbSys(s, PcbSysPathBeside(cs.DropFilePath))) PcboardSysUnreadable(s);
    TakePcbSysFields(cs, false);
    // As in ReadPcboardSys, no baud rate ends the program before PCBOARD.DAT or the users file is
    // touched.
    if (cs.BaudRate.empty()) throw ProgramExit(0);
    ReadPcboardDat(s);
    LoadUserRecord(s);
    ConstRecordBytes u(cs.PcbUserImage);
    cs.LastNewFilesScan = GetText(u, 101, 6);
    cs.ExpirationDate = GetText(u, 185, 6);
    cs.LastCallDate = YymmddToDate(GetText(u, 87, 6));

    const std::string data = ReadDropBytes(s.platform().files, cs.DropFilePath);
    if (data.size() < kUsersHeaderSize) {
      throw RuntimeError(kErrInputPastEnd, cs.DropFilePath + ": header cut short");
    }
    std::copy_n(data.begin(), kUsersHeaderSize, cs.UsersHeaderImage.begin());
    // The version is the 16-bit word at the start of the header, and it decides whether the longer
    // header must be present.
    cs.UsersHeaderVersion = GetInt16(ConstRecordBytes(cs.UsersHeaderImage), 0);
    if (cs.UsersHeaderVersion >= kExtendedHeaderVersion) {
      if (data.size() < kUsersHeaderSize15) {
        throw RuntimeError(kErrInputPastEnd, cs.DropFilePath + ": header cut short");
      }
      std::copy_n(data.begin(), kUsersHeaderSize15, cs.UsersHeaderImage15.begin());
    }

    ConstRecordBytes h = UsersHeader(cs);
    cs.UserName = GetCleanText(h, 40, 26);
    cs.Location = GetCleanText(h, 66, 25);
    cs.Password = GetCleanText(h, 91, 13);
    // The header's texts end in NULs; left in, they would go into the users file as well.
    cs.DataPhone = GetCleanText(h, 104, 14);
    cs.HomePhone = GetCleanText(h, 118, 14);
    // Only the byte value 1 gives "Y"; any other value gives "N".
    cs.ExpertMode = GetByte(h, 140) == 1 ? "Y" : "N";
    cs.Protocol = GetText(h, 141, 1);
    cs.SecurityLevel = GetInt16(h, 145);
    cs.TimesOn = GetInt16(h, 147);
    cs.PageLength = GetByte(h, 149);
    cs.Uploads = GetInt16(h, 150);
    cs.Downloads = GetInt16(h, 152);
    cs.UsersLong154 = GetInt32(h, 154);
    cs.Comment = GetCleanText(h, 158, 31);
    cs.ElapsedField = GetInt16(h, 220);
    cs.UserInfoLine10 = GetInt16(h, 226);
    cs.UsersLong228 = GetInt32(h, 228);
    cs.UsersLong232 = GetInt32(h, 232);
    cs.UsersByte236 = GetByte(h, 236);
    cs.UsersLong250 = GetInt32(h, 250);
    cs.MessagesLeft = GetInt32(h, 254);
    if (cs.UsersHeaderVersion >= kExtendedHeaderVersion) {
      // The alias exists only in the extended header; a "0" flag byte at offset 258 leaves it
      // empty.
      cs.Alias = GetText(h, 258, 1) != "0" ? GetCleanText(h, 259, 26) : "";
    }
  });
}

void WritePcboardSys(Screen& s) {
  WithErrorTrap(s, kNoLocation, [&] {
    // The users record is written first; if it throws, PCBOARD.SYS is left unwritten.
    WriteUserRecord(s);
    WritePcbSys(s, s.cs().DropFilePath, true);
  });
}

void WriteUsersSys(Screen& s) {
  CallerState& cs = s.cs();
  WithErrorTrap(s, kNoLocation, [&] {
    // Writes the users record, then PCBOARD.SYS beside the drop file without the language field,
    // then the header; an exception at any step skips the steps after it.
    WriteUserRecord(s);
    WritePcbSys(s, PcbSysPathBeside(cs.DropFilePath), false);

    RecordBytes h = UsersHeader(cs);
    PutByte(h, 39, 1);
    // The current time text goes into a six-byte field at offset 134.
    PutText(h, 134, 6, NowHHMM(s.platform().clock));
    PutText(h, 141, 1, cs.Protocol);
    PutInt16(h, 145, cs.SecurityLevel);
    PutByte(h, 149, cs.PageLength);
    PutInt16(h, 150, cs.Uploads);
    PutInt16(h, 152, cs.Downloads);
    PutInt32(h, 154, cs.UsersLong154);
    // Summed in 64 bits before being handed to PutInt16, so the addition itself cannot overflow an
    // int16.
    PutInt16(h, 220, static_cast<int64_t>(cs.ElapsedField) + cs.SysopTimeAdjust);
    PutUInt16(h, 222, ExpiryDayNumber(cs.ExpirationDate));
    PutInt16(h, 226, cs.UserInfoLine10);
    PutInt32(h, 228, cs.UsersLong228);
    PutInt32(h, 232, cs.UsersLong232);
    PutByte(h, 236, cs.UsersByte236);
    PutInt32(h, 250, cs.UsersLong250);
    PutInt32(h, 254, cs.MessagesLeft);
    // The alias is written only into the extended image, where ReadUsersSys found it.
    if (cs.UsersHeaderVersion >= kExtendedHeaderVersion) PutText(h, 259, 26, cs.Alias);

    Files& files = s.platform().files;
    // The same splice as for PCBOARD.SYS, applied to USERS.SYS itself.
    files.ReplaceWhole(cs.DropFilePath, SpliceRecord(files.Read(cs.DropFilePath).value_or(""), h));
  });
}

}  // namespace ak
