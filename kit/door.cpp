// Door start-up and shutdown: the command line, the door's configuration file, the drop file
// and the caller's port on the way in; the goodbye, the drop file written back, the error
// log and the port handed back on the way out; and the end of a call whose carrier dropped.
#include "kit/door.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "dropfiles/dropfiles.h"
#include "dropfiles/records.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/number.h"
#include "platform/signals.h"
#include "platform/transport_factory.h"

namespace ak {

namespace {

constexpr int16_t kFossilSignature = 6484;  // 0x1954: a FOSSIL driver answered
constexpr int kErrDeviceUnavailable = 68;

std::string EnvText(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string LastChars(const std::string& s, size_t n) {
  return s.size() <= n ? s : s.substr(s.size() - n);
}

// The environment placeholders of configuration line 1, each replaced at its first place.
std::string ReplacePlaceholders(std::string path) {
  static const char* const kNames[] = {"PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID"};
  for (const char* name : kNames) {
    std::string placeholder = std::string("%") + name + "%";
    size_t at = path.find(placeholder);
    if (at != std::string::npos) path.replace(at, placeholder.size(), EnvText(name));
  }
  return path;
}

// The drop-file format a path names, by its end, in the order the formats are tried (DOOR.SYS
// before DOOR32.SYS, which it cannot match anyway); 0 when it names none.
int DropFileTypeFor(const std::string& path) {
  if (EndsWith(path, "PCBOARD.SYS")) return 1;
  if (EndsWith(path, "USERS.SYS")) return 2;
  if (EndsWith(path, "DOOR.SYS")) return 3;
  if (EndsWith(path, "CALLINFO.BBS")) return 4;
  if (LastChars(path, 12).find("DORINFO") != std::string::npos) return 6;
  if (EndsWith(path, "SFDOORS.DAT")) return 7;
  if (EndsWith(path, "USERINFO.DAT")) return 8;
  if (EndsWith(path, "GTUSER.BBS")) return 9;
  if (EndsWith(path, "TRIBBS.SYS")) return 10;
  if (EndsWith(path, "DOOR32.SYS")) return 11;
  return 0;
}

// The first word of the command line is a drop file rather than the configuration file.
// DORINFOx.DEF must also end in .DEF here, so a configuration file that merely has DORINFO
// in its name keeps working as one.
bool NamesDropFile(const std::string& word) {
  int type = DropFileTypeFor(word);
  return type != 0 && (type != 6 || EndsWith(word, ".DEF"));
}

// Which transport carries the caller: /STDIO or /SOCKET:n when given, otherwise what
// DOOR32.SYS says, otherwise the serial device.
TransportOptions ChooseTransport(const DoorCommandLine& line, const CallerState& cs) {
  TransportOptions o = line.transport;
  if (o.kind != TransportKind::kSerial || cs.DropFileType != 11) return o;
  switch (Door32LinkOf(cs.Door32CommType, cs.Door32Handle)) {
    case Door32Link::kStdio:
      o.kind = TransportKind::kStdio;
      o.telnet = line.telnet_switch;
      break;
    case Door32Link::kSocket:
      o.kind = TransportKind::kSocket;
      o.socket_fd = static_cast<int>(cs.Door32Handle);
      o.telnet = !line.raw_switch;
      break;
    case Door32Link::kSerial:
      o.serial_fd = static_cast<int>(cs.Door32Handle);
      break;
    case Door32Link::kLocal:
      break;
  }
  return o;
}

// The blanks that centre a goodbye line for a caller without ANSI.
std::string PlainIndent(size_t measuredLength) {
  size_t l = std::min<size_t>(measuredLength, 78);
  return std::string((80 - l) / 2, ' ');
}

std::string TwoDigits(int n) {
  std::string s = std::to_string(n % 100);
  return s.size() < 2 ? "0" + s : s;
}

// How long output may go unsent before the caller counts as gone: as long as the keyboard
// timeout, as a caller who stops reading is as idle as one who stops typing.
// ASPHALT_SEND_LIMIT (seconds) shortens or lengthens it, for trials and tests.
double SendLimitSeconds(int16_t keyboardTimeout) {
  std::string text = EnvText("ASPHALT_SEND_LIMIT");
  if (!text.empty()) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() && *end == '\0' && v > 0 && v < 86400) return v;
  }
  return keyboardTimeout;
}

}  // namespace

Door::Door(Platform& p) : Screen(state, p) {}

Door::~Door() {
  if (p_.transport != nullptr) {
    // The handler points at this door.
    p_.transport->EnableCarrierLossEvent(false);
    p_.transport->SetCarrierLossHandler(nullptr);
  }
  if (owned_transport) {
    owned_transport->Close();  // sends what is left and hands the device back
    if (p_.transport == owned_transport.get()) p_.transport = nullptr;
  }
}

void Door::KitErrorTrap(int lineCode, int errorNumber, const std::string& detail) {
  VirtualScreen& v = p_.console.screen();
  v.ClearRows(1, VirtualScreen::kRows, 0x07);
  v.SetCursor(1, 1);
  ReportFatalError(static_cast<int16_t>(lineCode), static_cast<int16_t>(errorNumber), detail);
}

void Door::ShowLocalErrorPage(const std::string& text) {
  VirtualScreen& v = p_.console.screen();
  v.ClearRows(1, VirtualScreen::kRows, 0x07);
  v.SetCursor(1, 1);
  v.Write("\a");
  DrawBigText(v, "ERROR!", "#", 8, 20, PackAttribute(31, 4));
  v.SetCursor(20, 20);
  v.Write(text);
  p_.console.Paint();
}

void Door::LocalSetUp() {
  CallerState& cs = cs_;
  cs.UserName = cs.FirstName = "SysOp";
  cs.TimeLeftAtEntry = 999;
  cs.TimesOn = 1;
  cs.BbsName = "Local";
  cs.ComPort = 1;
  cs.LocalMode = 1;
  cs.NodeNumber = 1;
  cs.LocalDisplay = -1;
  DateTime now = p_.clock.Now();
  cs.LogonTime = TwoDigits(now.hour) + ":" + TwoDigits(now.minute);
  cs.LogonMinute = static_cast<int16_t>(now.hour * 60 + now.minute);
  cs.LastCallDate = TwoDigits(now.month) + TwoDigits(now.day) + TwoDigits(now.year);
  cs.BaudRate = cs.PortSpeed = "LOCAL";
  cs.AnsiMode = -1;
  cs.ColorMode = -1;
}

void Door::RunDropFileReader() {
  CallerState& cs = cs_;
  const std::string& path = cs.DropFilePath;
  switch (DropFileTypeFor(UpperAscii(path))) {
    case 1: ReadPcboardSys(*this); return;
    case 2: ReadUsersSys(*this); return;
    case 3: ReadDoorSys(*this); return;
    case 4: ReadCallInfo(*this); return;
    case 6: ReadDorinfo(*this); return;
    case 7: ReadSfDoors(*this); return;
    case 8: {
      // USERINFO.DAT comes with a DOOR.SYS beside it that carries most of the caller.
      std::string kept = path;
      cs.DropFilePath = kept.substr(0, kept.size() - 12) + "DOOR.SYS";
      ReadDoorSys(*this);
      cs.DropFilePath = kept;
      ReadUserInfo(*this);
      return;
    }
    case 9: ReadGtUser(*this); return;
    case 10: ReadTribbs(*this); return;
    case 11: ReadDoor32Sys(*this); return;
    default: break;
  }
  VirtualScreen& v = p_.console.screen();
  v.Write("\a");
  v.Write("\r\n");
  v.Write("Configuration error!  You must specify the path to one of the following:\r\n");
  v.Write("USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,\r\n");
  v.Write("DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, TRIBBS.SYS or DOOR32.SYS\r\n");
  p_.console.Paint();
  WaitSeconds(3);
  EndStartup("Configuration error! " + (path.empty() ? std::string("No drop file named") : path) +
             ": not a drop file this door reads");
}

void Door::OpenDoor(const std::string& args) {
  CallerState& cs = cs_;
  try {
    // Until the caller is served, a failure means the BBS must hear of it (exit status).
    SetStartingUp(true);
    if (DosVersion().major < 3) {
      VirtualScreen& v = p_.console.screen();
      v.Write("\a");
      v.ClearRows(1, VirtualScreen::kRows, 0x07);
      v.SetCursor(1, 1);
      v.Write("\r\nThis program requires the use of DOS 3.x and above!!\r\n");
      v.Write("\a");
      p_.console.Paint();
      WaitSeconds(3);
      ExitDoor("N");
    }

    cs.SysopTimeAdjust = 0;
    cs.CrLf = "\r\n";
    cs.Esc = "\x1b";
    cs.SpaceChar = " ";
    DateTime now = p_.clock.Now();
    cs.DoorStartMinute = static_cast<int16_t>(now.hour * 60 + now.minute);
    cs.LastKeySecond = p_.clock.SecondsOfDay();
    cs.DoorOpen = 1;
    cs.CarrierLost = 0;
    cs.CursorRow = cs.CursorCol = 1;

    command_line_ = ParseDoorCommandLine(args);
    const DoorCommandLine& line = command_line_;
    cs.CommandLine = UpperAscii(line.first_word);
    if (line.irq_text) cs.IrqNumber = ToInt16(*line.irq_text);
    if (line.fossil) cs.UseFossil = 1;
    if (line.utf8) cs.Utf8Caller = 1;
    local_switch_ = line.local;

    if (local_switch_) {
      LocalSetUp();
    } else {
      if (cs.CommandLine.empty()) {
        ShowLocalErrorPage("No Configuration file has been specified!");
        WaitSeconds(3);
        EndStartup("No Configuration file has been specified!");
      }
      // A drop file named on the command line itself spares a multi-node sysop one
      // configuration file per node: the rest comes from the game's own in its directory.
      // The file is opened by the name as given: a node directory may hold door.sys and
      // DOOR.SYS, and only the one the BBS named is this caller's.
      const bool dropFileNamed = NamesDropFile(cs.CommandLine);
      const std::string configFile =
          dropFileNamed ? TrimBlanks(BaseName) + ".cfg" : line.first_word;
      LineTable config = LineTable::Load(p_.files, configFile, 6);
      if (config.present() < 4) {
        throw RuntimeError(kErrInputPastEnd, configFile + ": fewer than four lines");
      }
      cs.DropFilePath =
          dropFileNamed ? line.first_word : ReplacePlaceholders(UpperAscii(config.Text(1)));
      cs.BbsName = config.Text(2);
      cs.SysopFirstName = config.Text(3);
      cs.SysopLastName = config.Text(4);
      cs.SysopName = cs.SysopFirstName + " " + cs.SysopLastName;
      if (EndsWith(UpperAscii(cs.DropFilePath), "GTUSER.BBS")) {
        // Lines 5 and 6 (in this game's file the first two daily limits) name the port
        // and the node for GTUSER.BBS, which holds neither.
        int16_t port = config.present() >= 5 ? config.Int16(5) : 0;
        int16_t node = config.present() >= 6 ? config.Int16(6) : 0;
        cs.ComPort = port < 1 ? int16_t{1} : port;
        cs.NodeNumber = node < 1 ? int16_t{1} : node;
      }
      RunDropFileReader();
    }

    if (cs.FirstName.empty()) {
      size_t blank = cs.UserName.find(' ');
      if (blank != std::string::npos) cs.FirstName = cs.UserName.substr(0, blank);
    }
    // On /STDIO and /SOCKET:n the stream always carries the caller, whatever speed or port
    // the drop file gives (BBS software writes "LOCAL" or COM0 for telnet callers).
    stream_caller_ =
        !local_switch_ && ChooseTransport(command_line_, cs).kind != TransportKind::kSerial;
    cs.StreamCaller = stream_caller_ ? 1 : 0;
    cs.LocalMode = cs.BaudRate == "LOCAL" && !stream_caller_ ? 1 : 0;
    RefreshStatusLine();
    if (Monitors != nullptr) Monitors->Listen(cs.NodeNumber);
    cs.CursorRow = static_cast<int16_t>(p_.console.screen().row());
    cs.CursorCol = static_cast<int16_t>(p_.console.screen().col());
    if (cs.LocalMode != 1) ReopenSerialPort();
    if (!local_switch_ && TrimBlanks(cs.UserName).empty()) RefuseNamelessCaller();
    SetStartingUp(false);
  } catch (const RuntimeError& e) {
    KitErrorTrap(0, e.number(), e.what());
  }
}

void Door::EndStartup(const std::string& why) {
  LogStartupFailure(why);
  throw ProgramExit(kExitCannotServe);
}

void Door::RefuseNamelessCaller() {
  DisplayText(std::string_view("Sorry, the BBS did not tell this door who you are."), 12, 0, 0, 0,
              0, 0, 1, 0, 0, 0);
  DisplayText(std::string_view("Please let the sysop know."), 15, 0, 0, 0, 0, 0, 1, 0, 0, 0);
  // Refused either way: a hang-up in this pause must not turn the refusal the sysop is told
  // of into a plain carrier loss.
  if (p_.transport != nullptr) p_.transport->EnableCarrierLossEvent(false);
  PauseSeconds(3);
  EndStartup(cs_.DropFilePath + ": no caller name (the name and alias lines are empty)");
}

void Door::ReopenSerialPort() {
  CallerState& cs = cs_;
  if (p_.transport == nullptr) {
    TransportOptions options = ChooseTransport(command_line_, cs);
    const char* device = std::getenv("ASPHALT_DEVICE");
    const std::string devicePath = SerialDevicePath(cs.ComPort, device);
    owned_transport = MakeTransport(options, devicePath);
    switch (options.kind) {
      case TransportKind::kSerial:
        port_name_ = options.serial_fd >= 0
                         ? "serial handle " + std::to_string(options.serial_fd)
                         : (devicePath.empty() ? "COM" + std::to_string(cs.ComPort) : devicePath);
        break;
      case TransportKind::kSocket:
        port_name_ = "socket " + std::to_string(options.socket_fd);
        break;
      case TransportKind::kStdio:
        port_name_ = "standard input and output";
        break;
    }
    p_.transport = owned_transport.get();
  }
  if (owned_transport && p_.transport == owned_transport.get()) InstallHangupSignals();
  Transport& t = *p_.transport;
  bool opened = t.Open();
  if (cs.UseFossil == 1) {
    cs.FossilStatus = opened ? kFossilSignature : int16_t{0};
    if (cs.FossilStatus != kFossilSignature) {
      ClearScreen(0);
      DisplayText(std::string_view("Fossil driver not initialized!"), 12, 0, 1, 0, 10, 0, 1, 1, 0,
                  0);
      WaitSeconds(5);
      ExitDoor("Y");
    }
  } else if (!opened) {
    // No such device (68, "Device unavailable"), or /SOCKET:n naming no open descriptor
    // (52, "Bad File Number"): the sysop learns which from the report and PLIGHT.ERR.
    KitErrorTrap(0, t.IsSerial() ? kErrDeviceUnavailable : kErrBadFileNumber,
                 port_name_ + ": cannot be opened");
  }
  t.SetSendLimit(SendLimitSeconds(KeyboardTimeoutSeconds()));
  t.SetCarrierLossHandler([this] { HandleCarrierLoss(); });
  t.EnableCarrierLossEvent(true);
}

void Door::WriteDropFileBack() {
  switch (cs_.DropFileType) {
    case 1: WritePcboardSys(*this); break;
    case 2: WriteUsersSys(*this); break;
    case 3: WriteDoorSys(*this); break;
    case 4: WriteCallInfo(*this); break;
    case 6: WriteDorinfo(*this); break;
    case 7: WriteSfDoors(*this); break;
    case 8: WriteUserInfo(*this); break;
    case 10: WriteTribbs(*this); break;
    case 11: WriteDoor32Sys(*this); break;
    case 5:
    case 9:
      break;
    default:
      ShowLocalErrorPage("Error writing System File!!");
      WaitSeconds(4);
      break;
  }
}

void Door::ExitDoor(const std::string& exitMode) {
  CallerState& cs = cs_;
  try {
    // The goodbye goes to a caller who may already be gone; the way out is the same.
    if (p_.transport != nullptr) p_.transport->EnableCarrierLossEvent(false);
    if (local_switch_) {
      p_.console.screen().Write("\r\nReturning you to DOS\r\n");
    } else {
      if (UpperAscii(exitMode) == "Y") {
        const bool ansi = cs.AnsiMode == -1;
        const int16_t centre = ansi ? 1 : 0;
        NewLines(1);
        std::string thanks = "Thank you for using ^" + cs.ProgramName + "^";
        if (!ansi) thanks = PlainIndent(20 + cs.ProgramName.size()) + thanks;
        DisplayText(std::string_view(thanks), 14, 0, 0, 0, 0, 0, 1, centre, 0, 1);
        NewLines(1);
        std::string bbs = TrimBlanks(cs.BbsName);
        std::string wait = "Please wait while |" + bbs + "| reloads.";
        if (!ansi) wait = PlainIndent(27 + bbs.size()) + wait;
        DisplayText(std::string_view(wait), 11, 0, 0, 0, 0, 0, 0, centre, 0, 1);
        DisplayText(std::string_view(" "), 15, 0, 0, 0, 0, 0, 1, 0, 0, 0);
      }
      WriteDropFileBack();
    }
    if (PendingErrorNumber != 0) {
      p_.files.Append("PLIGHT.ERR",
                      ExitDoorLogLine(PendingErrorNumber, PendingErrorLine, p_.clock.Now()));
    }
    if (cs.LocalMode == 0 && p_.transport != nullptr) p_.transport->Close();
    p_.console.Paint();
    ServeMonitors();  // the monitors see the goodbye before the node closes
  } catch (const RuntimeError& e) {
    KitErrorTrap(0, e.number(), e.what());
  }
  throw ProgramExit(0);
}

bool CallerOnStandardStreams(const std::string& args, const Files& files) {
  const DoorCommandLine line = ParseDoorCommandLine(args);
  if (line.local) return false;
  TransportKind kind = line.transport.kind;
  if (kind != TransportKind::kSerial) return kind == TransportKind::kStdio;
  std::string path = line.first_word;
  if (path.empty()) return false;
  if (!NamesDropFile(UpperAscii(path))) {
    try {
      path = ReplacePlaceholders(UpperAscii(LineTable::Load(files, path, 1).Text(1)));
    } catch (const RuntimeError&) {
      return false;  // start-up reports it
    }
  }
  return DropFileTypeFor(UpperAscii(path)) == 11 && PeekDoor32Link(files, path) == Door32Link::kStdio;
}

void Door::HandleCarrierLoss() {
  CallerState& cs = cs_;
  if (p_.transport != nullptr) p_.transport->EnableCarrierLossEvent(false);
  if (cs.DoorOpen == 0) {
    cs.CarrierLost = 1;
    cs.LocalMode = 1;
    if (p_.transport != nullptr) p_.transport->Close();
    return;
  }
  // A caller who stopped taking output is as idle as one who stopped typing; the call ends
  // the same way.
  if (p_.transport != nullptr && p_.transport->SendStalled()) EndAtKeyboardTimeout();
  if (cs.LocalDisplay == -1) {
    ClearScreen(0);
    VirtualScreen& v = p_.console.screen();
    v.SetCursor(10, 20);
    v.SetAttr(PackAttribute(12, 0));
    v.Write("Carrier lost ...");
    v.SetAttr(PackAttribute(11, 0));
    v.Write(" Loading " + cs.BbsName);
    v.SetAttr(0x0F);
    p_.console.Paint();
  }
  ExitDoor("N");
}

}  // namespace ak
