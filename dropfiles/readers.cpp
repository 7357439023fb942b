// Readers of the line-oriented drop files: DOOR.SYS, CALLINFO.BBS, DORINFOx.DEF,
// SFDOORS.DAT, USERINFO.DAT, GTUSER.BBS and TRIBBS.SYS.
#include <algorithm>

#include "dropfiles/drop_common.h"
#include "dropfiles/dropfiles.h"
#include "dropfiles/records.h"
#include "platform/files.h"
#include "platform/number.h"

namespace ak {

namespace {

// The number after the first three characters of a port text ("COM2:" gives 2).
int16_t PortNumber(const std::string& portText) { return ToInt16(Mid(portText, 3)); }

// Ports 1 to 15 are serial ports; 0, as from "COM0:", or anything else makes the readers switch to
// local mode.
bool PortInRange(int16_t port) { return port >= 1 && port <= 15; }

// The three fields change together so that port, mode and baud text never disagree about a local
// call.
void MakeLocal(CallerState& cs) {
  cs.ComPort = 0;
  cs.LocalMode = 1;
  cs.BaudRate = "LOCAL";
}

// LogonTime from the first five characters of a "HH:MM..." text, LogonMinute from it.
void LogonFromText(CallerState& cs, const std::string& text) {
  // Only the first five characters are kept, so "14:05:33" gives "14:05".
  cs.LogonTime = TrimBlanks(Mid(text, 0, 5));
  cs.LogonMinute = MinuteOfDay(cs.LogonTime);
}

// A count the door only passes on, which some BBSes keep wider than 16 bits: the nearest
// 16-bit value, with the line kept in `asRead` to go back unchanged when it did not fit.
int16_t WideInt16(const LineTable& f, size_t n, std::string& asRead) {
  // asRead is cleared when the line fits so that no raw text from an earlier read is left behind.
  asRead = f.FitsInt16(n) ? std::string() : f.Raw(n);
  return f.ClampedInt16(n);
}

LineTable LoadLines(Screen& s, size_t count) {
  return LineTable::Load(s.platform().files, s.cs().DropFilePath, count);
}

}  // namespace

void CheckDropFile(Screen& s, const std::string& path, int locationCode) {
  // No 79-character cut here: Linux paths to a node's directory are often longer.
  const Files& files = s.platform().files;
  // Returns quietly only when a path is given and can be opened; otherwise the message picks the
  // first failing case among no path, no file and no read access.
  if (!path.empty() && files.CanOpenForReading(path)) return;
  ShowSystemFileError(s);
  std::string why = path.empty()            ? "no drop file named"
                    : !files.Exists(path)   ? path + ": file not found"
                                            : path + ": cannot be opened for reading";
  s.ReportFatalError(static_cast<int16_t>(locationCode), kErrFileNotFound, why);
}

void NameFromAliasLine(CallerState& cs) {
  cs.UserName = cs.Alias;
  // NameFromAlias is 1 only when there was an alias to copy.
  cs.NameFromAlias = cs.UserName.empty() ? 0 : 1;
}

void ReadCallInfo(Screen& s) {
  CallerState& cs = s.cs();
  cs.DropFileType = 4;
  CheckDropFile(s, cs.DropFilePath, kCodeCallInfo);
  WithErrorTrap(s, kCodeCallInfo, [&] {
    LineTable f = LoadLines(s, 36);
    cs.UserName = f.Text(1);
    cs.CallInfoLine2 = f.Raw(2);
    std::string speed = f.Text(2);
    cs.BaudRate = speed;
    // A single digit 0 to 5 is a speed code looked up in kCallInfoSpeeds, and code 5 also means a
    // local call; any other text is kept as the baud rate.
    if (speed.size() == 1 && speed[0] >= '0' && speed[0] <= '5') {
      cs.BaudRate = kCallInfoSpeeds[speed[0] - '0'];
      if (speed == "5") cs.LocalMode = 1;
    }
    cs.Location = f.Text(3);
    cs.SecurityLevel = f.Int32(4);
    cs.TimeLeftAtEntry = f.Int16(5);
    cs.GraphicsText = f.Text(6);
    // Only the exact text "COLOR" turns colour on.
    cs.ColorMode = cs.GraphicsText == "COLOR" ? -1 : 0;
    cs.Password = f.Text(7);
    cs.UserRecord = f.Int16(8);
    cs.MinutesOn = f.Int16(9);
    cs.CallInfoLine10 = f.Text(10);
    cs.CallInfoLine11 = f.Text(11);
    LogonFromText(cs, cs.CallInfoLine11);
    cs.ConferencesText = f.Text(12);
    cs.FilesToday = f.Int32(13);
    cs.MaxDailyDownloadK = f.Int32(14);
    cs.DailyDownloadK = f.Int32(15);
    cs.CallInfoLine16 = f.Int32(16);
    cs.HomePhone = f.Text(17);
    cs.CallInfoLine18 = f.Text(18);
    // The first eight characters with slashes made dashes, so "03/12/95" gives "03-12-95".
    cs.LastCallDate = Mid(cs.CallInfoLine18, 0, 8);
    std::replace(cs.LastCallDate.begin(), cs.LastCallDate.end(), '/', '-');
    cs.ExpertMode = f.Text(19);
    cs.Protocol = f.Text(20);
    cs.LastNewFilesScan = f.Text(21);
    cs.TimesOn = f.Int16(22);
    cs.PageLength = f.Int16(23);
    cs.CallInfoLine24 = f.Text(24);
    cs.Uploads = f.Int32(25);
    cs.Downloads = f.Int32(26);
    cs.CallInfoLine27 = f.Text(27);
    cs.CallInfoLine28 = f.Text(28);
    if (EqualsNoCase(cs.CallInfoLine28, "LOCAL")) {
      cs.BaudRate = "LOCAL";
      cs.LocalMode = 1;
    }
    cs.ComPortText = f.Text(29);
    cs.ComPort = PortNumber(cs.ComPortText);
    if (!PortInRange(cs.ComPort)) MakeLocal(cs);
    cs.BirthDate = f.Text(30);
    cs.NodeNumber = 1;
    if (!f.Text(31).empty()) cs.PortSpeed = f.Text(31);
    if (!f.Text(32).empty()) cs.CallInfoLine32 = f.Text(32);
    if (!f.Text(33).empty()) {
      cs.MnpText = f.Text(33);
      // Any text containing "MNP" sets ErrorCorrecting to -1 here, where the DOOR.SYS reader uses
      // 1.
      if (cs.MnpText.find("MNP") != std::string::npos) cs.ErrorCorrecting = -1;
    }
    if (!f.Text(34).empty()) cs.CallInfoLine34 = f.Text(34);
    if (!f.Text(35).empty()) cs.NodeNumber = std::max<int16_t>(f.Int16(35), 1);
    if (!f.Text(36).empty()) cs.CallInfoLine36 = f.Text(36);
    cs.LocalDisplay = -1;
  });
}

void ReadDoorSys(Screen& s) {
  CallerState& cs = s.cs();
  cs.DropFileType = 3;
  CheckDropFile(s, cs.DropFilePath, kCodeDoorSys);
  WithErrorTrap(s, kCodeDoorSys, [&] {
    LineTable f = LoadLines(s, 52);
    cs.ComPortText = f.Text(1);
    // "LOCAL" is turned into "COM0:", which gives port 0 and so local mode below.
    if (EqualsNoCase(cs.ComPortText, "LOCAL")) cs.ComPortText = "COM0:";
    cs.ComPort = PortNumber(cs.ComPortText);
    cs.DoorSysBaudText = f.Text(2);
    cs.BaudRate = cs.DoorSysBaudText;
    if (!PortInRange(cs.ComPort)) MakeLocal(cs);
    cs.DataBits = f.Int16(3);
    cs.NodeNumber = f.Int16(4);
    cs.PortSpeed = f.Text(5);
    cs.LocalDisplay = f.Yes(6) ? -1 : 0;
    cs.PrinterOn = f.Yes(7) ? -1 : 0;
    cs.PageBell = f.Yes(8) ? -1 : 0;
    cs.CallerAlarm = f.Yes(9) ? -1 : 0;
    cs.UserName = f.Text(10);
    cs.Location = f.Text(11);
    cs.HomePhone = f.Text(12);
    cs.DataPhone = f.Text(13);
    cs.Password = f.Text(14);
    cs.SecurityLevel = f.Int32(15);
    cs.TimesOn = WideInt16(f, 16, cs.DoorSysLine16);
    std::string last = f.Text(17);
    // Month, day and the last two year digits, so "03/12/1995" and "03/12/95" both give
    // "03-12-95".
    cs.LastCallDate = Mid(last, 0, 2) + "-" + Mid(last, 3, 2) + "-" + Right(last, 2);
    cs.SecondsLeftText = f.Text(18);
    cs.TimeLeftAtEntry = f.ClampedInt16(19);  // "unlimited" is 999999 on some BBSes
    cs.GraphicsText = UpperAscii(f.Text(20));
    // Upper-cased first, so "gr" and "rip" also turn colour on.
    cs.ColorMode = cs.GraphicsText == "GR" || cs.GraphicsText == "RIP" ? -1 : 0;
    cs.PageLength = f.Int16(21);
    cs.ExpertMode = f.Text(22);
    cs.ConferencesText = f.Text(23);
    cs.Conference = f.Text(24);
    cs.ExpirationDate = f.Text(25);
    cs.UserRecord = WideInt16(f, 26, cs.DoorSysLine26);
    cs.Protocol = f.Text(27);
    cs.Uploads = f.Int32(28);
    cs.Downloads = f.Int32(29);
    cs.DailyDownloadK = f.Int32(30);
    cs.MaxDailyDownloadK = f.Int32(31);
    cs.BirthDate = f.Text(32);
    cs.MainDirectory = f.Text(33);
    cs.GeneralDirectory = f.Text(34);
    cs.DropSysopName = f.Text(35);
    cs.Alias = f.Text(36);
    cs.EventTime = f.Text(37);
    cs.ErrorCorrecting = f.Yes(38) ? 1 : 0;
    cs.DoorSysLine39 = f.Text(39);
    cs.RecordLockingText = f.Text(40);
    cs.DefaultColor = f.Int16(41);
    cs.TimeCredits = WideInt16(f, 42, cs.DoorSysLine42);
    cs.LastNewFilesScan = f.Text(43);
    cs.LogonTime = f.Text(44);
    cs.LogonMinute = MinuteOfDay(cs.LogonTime);
    cs.LastCallTime = f.Text(45);
    cs.MaxDailyFiles = f.Int32(46);
    cs.FilesToday = f.Int32(47);
    cs.UploadK = f.Int32(48);
    cs.DownloadK = f.Int32(49);
    cs.Comment = f.Text(50);
    cs.DoorsOpened = WideInt16(f, 51, cs.DoorSysLine51);
    cs.MessagesLeft = f.Int32(52);
    // An empty logon-time line falls back to the current time.
    if (cs.LogonTime.empty()) LogonNow(s);
    // The number of lines actually present, kept separately from the 52 requested.
    cs.DoorSysLinesRead = static_cast<int16_t>(f.present());
    if (cs.UserName.empty()) NameFromAliasLine(cs);
  });
}

void ReadDorinfo(Screen& s) {
  CallerState& cs = s.cs();
  cs.DropFileType = 6;
  CheckDropFile(s, cs.DropFilePath, kCodeDorinfo);
  WithErrorTrap(s, kCodeDorinfo, [&] {
    LineTable f = LoadLines(s, 13);
    cs.DropBbsName = f.Text(1);
    cs.DorinfoSysopFirst = f.Text(2);
    cs.DorinfoSysopLast = f.Text(3);
    cs.ComPortText = f.Text(4);
    cs.ComPort = PortNumber(cs.ComPortText);
    cs.DorinfoBaudLine = f.Text(5);
    // "19200 BAUD,N,8,1" gives 19200; a bare "19200" (some BBSes drop the rest) is taken
    // whole rather than leaving the speed empty.
    size_t blank = cs.DorinfoBaudLine.find(' ');
    cs.BaudRate = cs.DorinfoBaudLine.substr(0, blank);
    // A valid port sets LocalMode to 0 explicitly; any other port makes the call local.
    if (PortInRange(cs.ComPort)) {
      cs.LocalMode = 0;
    } else {
      MakeLocal(cs);
    }
    cs.RecordLockingText = f.Text(6);
    cs.FirstName = f.Text(7);
    cs.LastName = f.Text(8);
    // The name is first and last name joined by one blank, even when the last name is empty.
    cs.UserName = cs.FirstName + " " + cs.LastName;
    cs.Location = f.Text(9);
    cs.GraphicsText = f.Text(10);
    cs.ColorMode = cs.GraphicsText == "0" ? 0 : -1;
    cs.SecurityLevel = f.Int32(11);
    cs.TimeLeftAtEntry = f.Int16(12);
    cs.DorinfoLine13 = f.Text(13);

    // The node is the digit after DORINFO in the file name (DORINFO1.DEF is node 1).
    cs.NodeNumber = std::max<int16_t>(ToInt16(Mid(Right(cs.DropFilePath, 12), 7, 1)), 1);
    // DORINFOx.DEF carries no logon time, call count or last call date, so fixed values stand in
    // for them.
    cs.LocalDisplay = -1;
    cs.PortSpeed = cs.BaudRate;
    LogonNow(s);
    cs.TimesOn = 1;
    cs.LastCallDate = "01-01-80";
  });
}

void ReadSfDoors(Screen& s) {
  CallerState& cs = s.cs();
  cs.DropFileType = 7;
  CheckDropFile(s, cs.DropFilePath, kCodeSfDoors);
  WithErrorTrap(s, kCodeSfDoors, [&] {
    // These defaults come before the lines are read; the file has no last call date or call count.
    cs.LocalDisplay = -1;
    cs.LastCallDate = TodayMMDDYY(s.platform().clock);
    LogonNow(s);
    cs.TimesOn = 1;

    LineTable f = LoadLines(s, 33);
    cs.UserRecord = f.Int16(1);
    cs.UserName = f.Text(2);
    cs.Password = f.Text(3);
    cs.FirstName = f.Text(4);
    // A speed of numeric 0 means a local call; any other value keeps the line's text.
    cs.BaudRate = f.Int32(5) == 0 ? "LOCAL" : f.Text(5);
    cs.ComPort = f.Int16(6);
    cs.TimeLeftAtEntry = f.Int16(7);
    cs.SfTimeNow = f.Int32(8);
    cs.SfLine9 = f.Text(9);
    cs.SfAnsiText = f.Text(10);
    // "TRUE" in any case turns on both ANSI and colour; anything else leaves both as they were.
    if (EqualsNoCase(cs.SfAnsiText, "TRUE")) {
      cs.AnsiMode = -1;
      cs.ColorMode = -1;
    }
    cs.SecurityLevel = f.Int32(11);
    cs.Uploads = f.Int32(12);
    cs.Downloads = f.Int32(13);
    cs.TimeAllowed = f.Int16(14);
    cs.SfLogonSeconds = f.Int32(15);
    // LogonMinute stays at the current time; only the text follows the file.
    cs.LogonTime = std::to_string(cs.SfLogonSeconds / 3600) + ":" +
                   std::to_string(cs.SfLogonSeconds % 3600 / 60);
    cs.SfTimeLimit = RoundToInt32(static_cast<double>(f.Int32(16)) * 60);
    cs.SfLine17 = f.Text(17);
    cs.SfLine18 = f.Text(18);
    cs.SfLine19 = f.Text(19);
    cs.SfLine20 = f.Text(20);
    if (EqualsNoCase(f.Text(21), "TRUE")) cs.ErrorCorrecting = 1;
    cs.SfLine22 = f.Text(22);
    cs.SfLine23 = f.Text(23);
    cs.NodeNumber = f.Int16(24);
    cs.SfLine25 = f.Int32(25);
    cs.FilesToday = f.Int32(26);
    cs.MaxDailyDownloadK = f.Int32(27);
    cs.DailyDownloadK = f.Int32(28);
    cs.UploadK = f.Int32(29);
    cs.DownloadK = f.Int32(30);
    cs.HomePhone = f.Text(31);
    cs.Location = f.Text(32);
    if (!f.Text(33).empty()) cs.DorinfoLine13 = f.Text(33);
  });
}

void ReadUserInfo(Screen& s) {
  CallerState& cs = s.cs();
  cs.DropFileType = 8;
  CheckDropFile(s, cs.DropFilePath, kCodeUserInfo);
  WithErrorTrap(s, kCodeUserInfo, [&] {
    LineTable f = LoadLines(s, 19);
    // Lines go into fields named after CALLINFO.BBS, DOOR.SYS and USERINFO lines, which the other
    // readers also fill.
    cs.UserName = f.Text(1);
    cs.BaudRate = f.Text(2);
    cs.CallInfoLine27 = f.Text(3);
    cs.DoorSysLine39 = f.Text(4);
    cs.ErrorCorrecting = f.Yes(5) ? 1 : 0;
    cs.CallInfoLine11 = f.Text(6);
    LogonFromText(cs, cs.CallInfoLine11);
    cs.CallInfoLine10 = f.Text(7);
    cs.TimeLeftAtEntry = f.Int16(8);
    cs.UserInfoLine9 = f.Text(9);
    cs.UserInfoLine10 = f.Int16(10);
    cs.UserInfoLine11 = f.Int16(11);
    cs.UserInfoLine12 = f.Text(12);
    cs.UserInfoLine13 = f.Int16(13);
    cs.CallInfoLine36 = f.Text(14);
    cs.Alias = f.Text(15);
    cs.UserInfoLine16 = f.Text(16);
    cs.UserInfoLine17 = f.Int32(17);
    cs.UserInfoLine18 = f.Int32(18);
    cs.LastNewFilesScan = f.Text(19);
  });
}

namespace {

// Security level coded in the first character of a GTUSER.BBS line.
int32_t GtSecurityLevel(const std::string& line) {
  // Digits count down from '0' = 62 to '9' = 53, capitals from 'A' = 52 to 'Z' = 27, and small
  // letters from 'a' = 26 to 'z' = 1; an empty line or any other character gives 63.
  if (line.empty()) return 63;
  unsigned char c = static_cast<unsigned char>(line[0]);
  if (c >= '0' && c <= '9') return 110 - c;
  if (c >= 'A' && c <= 'Z') return 117 - c;
  if (c >= 'a' && c <= 'z') return 123 - c;
  return 63;
}

}  // namespace

void ReadGtUser(Screen& s) {
  CallerState& cs = s.cs();
  cs.DropFileType = 9;
  CheckDropFile(s, cs.DropFilePath, kCodeGtUser);
  WithErrorTrap(s, kCodeGtUser, [&] {
    LineTable f = LoadLines(s, 1);
    const std::string line = f.Text(1);
    cs.SecurityLevel = GtSecurityLevel(line);

    // Nine blanks split the line into its tokens; B7 skips one character so a doubled blank
    // before the date field does not end it.
    size_t b[10] = {};
    // b[k] is the position of the k-th blank, each search starting one past the blank before; a
    // line with fewer than nine blanks throws.
    for (int k = 1; k <= 9; ++k) {
      size_t from = k == 1 ? 0 : b[k - 1] + (k == 7 ? 2 : 1);
      size_t at = from <= line.size() ? line.find(' ', from) : std::string::npos;
      if (at == std::string::npos) {
        throw RuntimeError(kErrIllegalFunctionCall, "GTUSER.BBS: too few fields");
      }
      b[k] = at;
    }
    // Token k is the text from blank k up to blank k + 1, trimmed; the text before the first blank
    // is never a token.
    auto token = [&](int k) { return TrimBlanks(line.substr(b[k], b[k + 1] - b[k])); };

    cs.FirstName = token(1);
    // A ";" surname becomes a single blank.
    cs.LastName = token(2) == ";" ? " " : token(2);
    cs.UserName = cs.FirstName + " " + cs.LastName;
    std::string speed = token(4);
    // "2400,19200" gives port speed "2400" and baud rate "19200"; without a comma the whole token
    // is the baud rate.
    size_t comma = speed.find(',');
    if (comma != std::string::npos) {
      cs.PortSpeed = TrimLeftBlanks(speed.substr(0, comma));
      cs.BaudRate = TrimRightBlanks(speed.substr(comma + 1));
    } else {
      cs.BaudRate = speed;
    }
    // "LOCAL" anywhere in the token overrides both values above.
    if (speed.find("LOCAL") != std::string::npos) {
      cs.BaudRate = "LOCAL";
      cs.LocalMode = 1;
    }
    if (token(5) == "ANSI") cs.ColorMode = -1;
    cs.LastCallDate = token(6);
    // The logon time is the last five characters of the line.
    cs.LogonTime = Right(line, 5);
    cs.LogonMinute = MinuteOfDay(cs.LogonTime);
    // Minutes since logon; a logon before midnight counts across it.
    DateTime now = s.platform().clock.Now();
    int sinceLogon = now.hour * 60 + now.minute - cs.LogonMinute;
    // A logon at 23:50 (1430) seen at 00:10 (10) gives -1420, and adding 1440 makes it 20 minutes.
    if (sinceLogon < 0) sinceLogon += 1440;
    // The smaller of tokens 7 and 8 is the limit, and the minutes since logon come off it.
    int limit = std::min<int>(ToInt16(token(7)), ToInt16(token(8)));
    cs.TimeLeftAtEntry = RoundToInt16(limit - sinceLogon);
    cs.LocalDisplay = -1;
  });
}

void ReadTribbs(Screen& s) {
  CallerState& cs = s.cs();
  cs.DropFileType = 10;
  CheckDropFile(s, cs.DropFilePath, kCodeTribbs);
  WithErrorTrap(s, kCodeTribbs, [&] {
    LineTable f = LoadLines(s, 18);
    cs.UserRecord = f.Int16(1);
    cs.UserName = f.Raw(2);
    size_t blank = cs.UserName.find(' ');
    // FirstName is set only when the name has a blank; otherwise it keeps its earlier value.
    if (blank != std::string::npos) cs.FirstName = cs.UserName.substr(0, blank);
    cs.Password = f.Raw(3);
    cs.SecurityLevel = f.Int32(4);
    cs.ExpertMode = f.Text(5);
    cs.AnsiMode = f.Yes(6) ? -1 : 0;
    cs.TimeLeftAtEntry = f.Int16(7);
    cs.HomePhone = f.Raw(8);
    cs.Location = f.Raw(9);
    cs.BirthDate = f.Raw(10);
    cs.NodeNumber = f.Int16(11);
    cs.ComPort = f.Int16(12);
    cs.BaudRate = f.Raw(13) == "0" ? "LOCAL" : f.Raw(13);
    cs.PortSpeed = f.Raw(14) == "0" ? cs.BaudRate : f.Raw(14);
    cs.TribbsLine15 = f.Raw(15);
    cs.ErrorCorrecting = f.Yes(16) ? -1 : 0;
    cs.DropBbsName = f.Raw(17);
    cs.SysopName = f.Text(18);
    blank = cs.SysopName.find(' ');
    // The sysop name is split at its first blank; a name without one leaves both parts unchanged.
    if (blank != std::string::npos) {
      cs.SysopFirstName = cs.SysopName.substr(0, blank);
      cs.SysopLastName = cs.SysopName.substr(blank + 1);
    }
    // TRIBBS.SYS carries no logon time, call count or last call date, so the same fixed values as
    // for DORINFOx.DEF are used.
    cs.LocalDisplay = -1;
    LogonNow(s);
    cs.TimesOn = 1;
    cs.LastCallDate = "01-01-80";
  });
}

}  // namespace ak
