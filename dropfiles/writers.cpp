// Writers of the line-oriented drop files. Each builds the whole file (CR LF after every
// line) and replaces the old one through a temporary file and rename, so a full disk leaves
// the BBS's file as it was and the error is reported.
#include "dropfiles/drop_common.h"
#include "dropfiles/dropfiles.h"
#include "dropfiles/records.h"
#include "platform/files.h"

namespace ak {

namespace {

// Errors in the writers carry no location of their own.
constexpr int16_t kNoLocation = 0;

const char* YesNo(bool on) { return on ? "Y" : "N"; }

// A number with a blank in the sign position when it is not negative.
std::string SignedNumber(int32_t n) { return (n >= 0 ? " " : "") + std::to_string(n); }

// DOOR.SYS line 18 holds the seconds left: when the BBS wrote a number there it gets the
// seconds left now, in step with line 19; any other text goes back as it came.
std::string DoorSysSecondsLeft(const CallerState& cs) {
  const std::string t = TrimBlanks(cs.SecondsLeftText);
  const bool number = !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
  return number ? std::to_string(int32_t{cs.TimeLeft} * 60) : cs.SecondsLeftText;
}

template <typename Build>
void RewriteDropFile(Screen& s, Build&& build) {
  WithErrorTrap(s, kNoLocation, [&] {
    LineWriter w;
    build(s.cs(), w);
    s.platform().files.ReplaceWhole(s.cs().DropFilePath, w.data());
  });
}

}  // namespace

void WriteDoorSys(Screen& s) {
  RewriteDropFile(s, [](const CallerState& cs, LineWriter& w) {
    // A count too wide for its field goes back as the BBS wrote it.
    auto wide = [&w](int16_t value, const std::string& asRead) {
      if (asRead.empty()) {
        w.Add(value);
      } else {
        w.Add(asRead);
      }
    };
    w.Add(cs.ComPortText).Add(cs.DoorSysBaudText).Add(cs.DataBits).Add(cs.NodeNumber);
    w.Add(cs.PortSpeed);
    w.Add(YesNo(cs.LocalDisplay == -1)).Add(YesNo(cs.PrinterOn == -1));
    w.Add(YesNo(cs.PageBell == -1)).Add(YesNo(cs.CallerAlarm == -1));
    w.Add(cs.NameFromAlias == 1 ? std::string() : cs.UserName);
    w.Add(cs.Location).Add(cs.HomePhone).Add(cs.DataPhone).Add(cs.Password);
    w.Add(cs.SecurityLevel);
    wide(cs.TimesOn, cs.DoorSysLine16);
    w.Add(cs.LastCallDate).Add(DoorSysSecondsLeft(cs));
    w.Add(cs.TimeLeft).Add(cs.GraphicsText).Add(cs.PageLength).Add(cs.ExpertMode);
    w.Add(cs.ConferencesText).Add(TrimLeftBlanks(cs.Conference)).Add(cs.ExpirationDate);
    wide(cs.UserRecord, cs.DoorSysLine26);
    w.Add(cs.Protocol).Add(cs.Uploads).Add(cs.Downloads);
    w.Add(cs.DailyDownloadK).Add(cs.MaxDailyDownloadK).Add(cs.BirthDate);
    // The short forms of the file end after line 32 or 33: as many lines go back as came.
    // (Without a file read, the directory lines tell.)
    const int read = cs.DoorSysLinesRead;
    if (read > 0 ? read <= 32 : cs.MainDirectory.empty()) return;
    w.Add(cs.MainDirectory);
    if (read > 0 ? read == 33 : cs.GeneralDirectory.empty()) return;
    w.Add(cs.GeneralDirectory).Add(cs.DropSysopName).Add(cs.Alias).Add(cs.EventTime);
    w.Add(YesNo(cs.ErrorCorrecting != 0)).Add(cs.DoorSysLine39).Add(cs.RecordLockingText);
    w.Add(cs.DefaultColor);
    wide(cs.TimeCredits, cs.DoorSysLine42);
    w.Add(cs.LastNewFilesScan).Add(cs.LogonTime);
    w.Add(cs.LastCallTime).Add(cs.MaxDailyFiles).Add(cs.FilesToday).Add(cs.UploadK);
    w.Add(cs.DownloadK).Add(cs.Comment);
    wide(cs.DoorsOpened, cs.DoorSysLine51);
    w.Add(cs.MessagesLeft);
  });
}

namespace {

// CALLINFO.BBS speed code of a connect speed. A speed outside the table is written as it
// was read, so the lines after it keep their places and reading the file again gives the
// same speed.
std::string CallInfoSpeedCode(const std::string& baudRate) {
  for (int code = 0; code < 6; ++code) {
    if (baudRate == kCallInfoSpeeds[code]) return std::to_string(code);
  }
  return baudRate;
}

}  // namespace

void WriteCallInfo(Screen& s) {
  RewriteDropFile(s, [](const CallerState& cs, LineWriter& w) {
    // A caller on a stream has whatever speed the BBS wrote; the port-derived speed is not
    // the caller's, so the line goes back as it came.
    w.Add(cs.UserName);
    w.Add(cs.StreamCaller == 1 ? cs.CallInfoLine2 : CallInfoSpeedCode(cs.BaudRate));
    w.Add(cs.Location);
    w.Add(cs.SecurityLevel).Add(cs.TimeLeft).Add(cs.GraphicsText).Add(cs.Password);
    w.Add(cs.UserRecord).Add(cs.MinutesOn).Add(cs.CallInfoLine10).Add(cs.CallInfoLine11);
    w.Add(cs.ConferencesText).Add(cs.FilesToday).Add(cs.MaxDailyDownloadK);
    w.Add(cs.DailyDownloadK).Add(cs.CallInfoLine16).Add(cs.HomePhone).Add(cs.CallInfoLine18);
    w.Add(cs.ExpertMode).Add(cs.Protocol).Add(cs.LastNewFilesScan).Add(cs.TimesOn);
    w.Add(cs.PageLength).Add(cs.CallInfoLine24).Add(cs.Uploads).Add(cs.Downloads);
    w.Add(cs.CallInfoLine27).Add(cs.CallInfoLine28).Add(cs.ComPortText).Add(cs.BirthDate);
    w.Add(cs.PortSpeed).Add(cs.CallInfoLine32).Add(cs.MnpText).Add(cs.CallInfoLine34);
    w.Add(cs.NodeNumber).Add(cs.CallInfoLine36);
  });
}

void WriteDorinfo(Screen& s) {
  RewriteDropFile(s, [](const CallerState& cs, LineWriter& w) {
    w.Add(TrimBlanks(cs.DropBbsName)).Add(cs.DorinfoSysopFirst).Add(cs.DorinfoSysopLast);
    w.Add(cs.LocalMode == 1 ? std::string("COM0") : cs.ComPortText);
    w.Add(cs.DorinfoBaudLine).Add(cs.RecordLockingText).Add(cs.FirstName).Add(cs.LastName);
    w.Add(cs.Location).Add(cs.GraphicsText);
    w.Add(SignedNumber(cs.SecurityLevel)).Add(SignedNumber(cs.TimeLeft));
    if (!cs.DorinfoLine13.empty()) w.Add(cs.DorinfoLine13);
  });
}

void WriteSfDoors(Screen& s) {
  RewriteDropFile(s, [](const CallerState& cs, LineWriter& w) {
    w.Add(cs.UserRecord).Add(cs.UserName).Add(cs.Password).Add(cs.FirstName);
    w.Add(cs.BaudRate == "LOCAL" ? std::string("0") : cs.BaudRate);
    w.Add(cs.ComPort).Add(cs.TimeLeft).Add(cs.SfTimeNow).Add(cs.SfLine9).Add(cs.SfAnsiText);
    w.Add(cs.SecurityLevel).Add(cs.Uploads).Add(cs.Downloads).Add(cs.TimeAllowed);
    w.Add(cs.SfLogonSeconds).Add(cs.SfTimeLimit / 60);
    w.Add(cs.SfLine17).Add(cs.SfLine18).Add(cs.SfLine19).Add(cs.SfLine20);
    w.Add(cs.ErrorCorrecting != 0 ? "TRUE" : "FALSE").Add(cs.SfLine22).Add(cs.SfLine23);
    w.Add(cs.NodeNumber).Add(cs.SfLine25).Add(cs.FilesToday).Add(cs.MaxDailyDownloadK);
    w.Add(cs.DailyDownloadK).Add(cs.UploadK).Add(cs.DownloadK).Add(cs.HomePhone);
    w.Add(cs.Location);
    if (!cs.DorinfoLine13.empty()) w.Add(cs.DorinfoLine13);
  });
}

void WriteTribbs(Screen& s) {
  RewriteDropFile(s, [](const CallerState& cs, LineWriter& w) {
    w.Add(cs.UserRecord).Add(cs.UserName).Add(cs.Password).Add(cs.SecurityLevel);
    w.Add(cs.ExpertMode).Add(YesNo(cs.AnsiMode == -1)).Add(cs.TimeLeft).Add(cs.HomePhone);
    w.Add(cs.Location).Add(cs.BirthDate).Add(cs.NodeNumber).Add(cs.ComPort);
    w.Add(cs.BaudRate == "LOCAL" ? std::string("0") : cs.BaudRate);
    w.Add(cs.PortSpeed == "LOCAL" ? std::string("0") : cs.PortSpeed);
    w.Add(cs.TribbsLine15).Add(YesNo(cs.ErrorCorrecting != 0)).Add(cs.DropBbsName);
    w.Add(cs.SysopName);
  });
}

void WriteUserInfo(Screen& s) {
  RewriteDropFile(s, [](const CallerState& cs, LineWriter& w) {
    w.Add(cs.UserName).Add(cs.BaudRate).Add(cs.CallInfoLine27).Add(cs.DoorSysLine39);
    w.Add(YesNo(cs.ErrorCorrecting != 0)).Add(cs.CallInfoLine11).Add(cs.CallInfoLine10);
    w.Add(cs.TimeLeft).Add(cs.UserInfoLine9).Add(cs.UserInfoLine10).Add(cs.UserInfoLine11);
    w.Add(cs.UserInfoLine12).Add(cs.UserInfoLine13).Add(cs.CallInfoLine36).Add(cs.Alias);
    w.Add(cs.UserInfoLine16).Add(cs.UserInfoLine17).Add(cs.UserInfoLine18);
    w.Add(TrimBlanks(cs.LastNewFilesScan));
  });
}

}  // namespace ak
