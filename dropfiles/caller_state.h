// The one record that describes the caller and the connection for a whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ak {

class Clock;

struct CallerState {
  int16_t UserInfoLine11{};  // USERINFO.DAT line 11, held for rewriting
  std::string Alias{};  // caller's alias
  int32_t KBytesAllowed{};  // download allowance in bytes (the PCBoard field in K times 1024)
  std::string CallInfoLine32{};  // CALLINFO.BBS line 32 when present
  std::string SfAnsiText{};  // SFDOORS.DAT line 10 as read ("TRUE"/"FALSE")
  std::string DoorSysLine39{};  // DOOR.SYS line 39; also holds USERINFO.DAT line 4
  int16_t DoorOpen{};  // 1/0: start-up has begun; tells the carrier-loss handler whether to end the door through ExitDoor
  int16_t UserInfoLine13{};  // USERINFO.DAT line 13
  std::string BaudRate{};  // connect speed as text; "LOCAL" for a local caller
  std::string PortSpeed{};  // locked port (DTE) speed text
  std::string DorinfoBaudLine{};  // DORINFOx.DEF line 5 as read
  int16_t DefaultColor{};  // DOOR.SYS line 41
  std::string SfLine9{};  // SFDOORS.DAT line 9
  std::string BbsName{};  // BBS name: line 2 of the door configuration file; "Local" for a local start
  std::string DropBbsName{};  // BBS name as the drop file gives it
  std::string BirthDate{};  // caller's birth date
  int16_t CallerAlarm{};  // -1/0: caller alarm
  std::string NodeChatFlag{};  // PCBOARD.SYS node-chat byte
  std::string Location{};  // where the caller is calling from
  std::string UserInfoLine9{};  // USERINFO.DAT line 9
  int16_t ComPort{};  // serial port number; 0 = none (local)
  std::string ConferencesText{};  // DOOR.SYS line 23; also CALLINFO.BBS line 12
  std::string CallInfoLine28{};  // CALLINFO.BBS line 28 (its value "LOCAL" forces a local caller)
  int32_t MaxDailyDownloadK{};  // DOOR.SYS line 31; CALLINFO.BBS line 14; SFDOORS.DAT line 27
  int32_t UsersLong154{};  // 4-byte field at offset 154 of the USERS.SYS header, held for rewriting
  std::string CallInfoLine27{};  // CALLINFO.BBS line 27; also USERINFO.DAT line 3
  int16_t UsersByte236{};  // value of the byte at offset 236 of the USERS.SYS header
  int16_t LocalDisplay{};  // -1/0: everything sent to the caller is also shown on the local screen, and the status line is drawn
  int32_t SfLine25{};  // SFDOORS.DAT line 25
  int32_t FilesToday{};  // DOOR.SYS line 47; CALLINFO.BBS line 13; SFDOORS.DAT line 26
  int32_t UserInfoLine17{};  // USERINFO.DAT line 17
  int32_t UserInfoLine18{};  // USERINFO.DAT line 18
  std::string UserInfoLine16{};  // USERINFO.DAT line 16
  std::string CallInfoLine36{};  // CALLINFO.BBS line 36 when present; also USERINFO.DAT line 14
  int16_t DoorsOpened{};  // DOOR.SYS line 51
  std::string DorinfoLine13{};  // DORINFOx.DEF line 13; also SFDOORS.DAT line 33
  int32_t Downloads{};  // caller's total downloads
  int16_t ErrorCorrecting{};  // nonzero = error-correcting connection
  std::string CallInfoLine10{};  // CALLINFO.BBS line 10; also USERINFO.DAT line 7
  std::string EventTime{};  // DOOR.SYS line 37
  std::string Conference{};  // conference the caller came from
  std::string ExpertMode{};  // expert-mode text ("Y"/"N")
  std::string ExpirationDate{};  // DOOR.SYS line 25; PCBoard users record expiry date
  int32_t SfTimeLimit{};  // SFDOORS.DAT line 16 times 60
  std::string FirstName{};  // caller's first name; when a reader leaves it empty, start-up sets it to the text of UserName before its first blank
  int16_t UseFossil{};  // 1/0: the serial port is driven through a FOSSIL driver
  std::string SfLine18{};  // SFDOORS.DAT line 18
  int16_t AnsiMode{};  // -1/0: the caller's terminal takes ANSI sequences
  std::string HomePhone{};  // DOOR.SYS line 12; CALLINFO.BBS line 17; SFDOORS.DAT line 31; TRIBBS.SYS line 8; PCBoard users record
  int16_t IrqNumber{};  // interrupt line for the kit's own serial driver
  std::string Language{};  // PCBOARD.SYS language field
  int16_t UserInfoLine10{};  // USERINFO.DAT line 10; also the 16-bit field at offset 226 of the USERS.SYS header
  std::string SfLine23{};  // SFDOORS.DAT line 23
  std::string SfLine22{};  // SFDOORS.DAT line 22
  std::string CallInfoLine24{};  // CALLINFO.BBS line 24
  std::string LastCallDate{};  // date shown in the status line, normally in the form MM-DD-YY
  std::string CallInfoLine18{};  // CALLINFO.BBS line 18 (LastCallDate is derived from its first eight characters)
  std::string LastNewFilesScan{};  // DOOR.SYS line 43; CALLINFO.BBS line 21; PCBoard users record; USERINFO.DAT line 19
  int32_t SecurityLevel{};  // caller's security level
  int16_t LocalMode{};  // 1/0: local caller (nothing goes to or comes from the serial port)
  std::string LogonTime{};  // time the caller logged on to the BBS, in the form HH:MM
  int16_t LogonMinute{};  // LogonTime as minute of the day
  int32_t SfLogonSeconds{};  // SFDOORS.DAT line 15 (seconds after midnight)
  std::string CallInfoLine11{};  // CALLINFO.BBS line 11 as read; also USERINFO.DAT line 6
  std::string SfLine20{};  // SFDOORS.DAT line 20
  int32_t MaxDailyFiles{};  // DOOR.SYS line 46
  int16_t TimeCredits{};  // DOOR.SYS line 42
  std::string MnpText{};  // CALLINFO.BBS line 33 as read
  int16_t ColorMode{};  // -1/0: colours are sent; when 0, DisplayText sends no colour sequences and the clearing routines send bright white on black
  int32_t MessagesLeft{};  // DOOR.SYS line 52; USERS.SYS header offset 254
  int32_t UsersLong250{};  // 4-byte field at offset 250 of the USERS.SYS header
  std::string UserName{};  // caller's full name
  std::string RecordLockingText{};  // DOOR.SYS line 40; DORINFOx.DEF line 6
  int16_t CarrierLost{};  // 1/0: carrier was lost before start-up had begun
  int16_t NodeNumber{};  // node number, at least 1
  std::string SfLine19{};  // SFDOORS.DAT line 19
  int16_t PageBell{};  // -1/0: page bell
  int16_t PageLength{};  // caller's screen length in lines
  std::string CommandLine{};  // the program's command line
  int16_t DataBits{};  // DOOR.SYS line 3
  std::string Password{};  // caller's BBS password
  std::string GeneralDirectory{};  // DOOR.SYS line 34
  std::string MainDirectory{};  // DOOR.SYS line 33; when empty the DOOR.SYS writer stops after line 32
  std::string PcbDatPath{};  // path of PCBOARD.DAT
  int16_t UsersHeaderVersion{};  // version number at the start of the USERS.SYS header (1500 or more selects the extended header)
  int16_t PrinterOn{};  // -1/0: printer echo
  std::string ProgramName{};  // name of the door program ("Asphalt Kings"), set by the game before start-up
  std::string Protocol{};  // default transfer protocol
  std::string InputResult{};  // text or key returned by InputField
  std::string TribbsLine15{};  // TRIBBS.SYS line 15
  std::string UserInfoLine12{};  // USERINFO.DAT line 12
  int32_t SfTimeNow{};  // SFDOORS.DAT line 8
  std::string DropFilePath{};  // full path and name of the drop file
  std::string SysopFirstName{};  // sysop's first name (configuration line 3)
  std::string SysopFlag{};  // PCBOARD.SYS sysop-flag byte, trimmed (a blank byte gives an empty text)
  std::string SysopLastName{};  // sysop's last name (configuration line 4)
  std::string SysopName{};  // SysopFirstName + " " + SysopLastName
  std::string SfLine17{};  // SFDOORS.DAT line 17
  int16_t DropFileType{};  // which format was read: 1 PCBOARD.SYS, 2 USERS.SYS, 3 DOOR.SYS, 4 CALLINFO.BBS, 6 DORINFOx.DEF, 7 SFDOORS.DAT, 8 USERINFO.DAT, 9 GTUSER.BBS, 10 TRIBBS.SYS, 11 DOOR32.SYS; 0 for a local start
  int16_t TimeAllowed{};  // minutes allowed (PCBOARD.SYS offset 61, SFDOORS.DAT line 14)
  std::string LastCallTime{};  // DOOR.SYS line 45
  int16_t TimeLeft{};  // minutes the caller has left now, never below 0
  int16_t NowMinute{};  // minute of the day at the last time bookkeeping, plus 1440 when the clock has passed midnight since the door started
  std::string CallInfoLine34{};  // CALLINFO.BBS line 34
  int16_t KeyboardTimeout{};  // seconds without a key before the caller is dropped
  int16_t TimesOn{};  // caller's number of calls (1 where the format has none)
  int16_t MinutesOn{};  // minutes since LogonTime
  int32_t CallInfoLine16{};  // CALLINFO.BBS line 16
  int32_t DailyDownloadK{};  // DOOR.SYS line 30; CALLINFO.BBS line 15; SFDOORS.DAT line 28
  int32_t DownloadK{};  // DOOR.SYS line 49; SFDOORS.DAT line 30
  int32_t UploadK{};  // DOOR.SYS line 48; SFDOORS.DAT line 29
  int32_t UsersLong228{};  // 4-byte field at offset 228 of the USERS.SYS header
  int32_t UsersLong232{};  // 4-byte field at offset 232 of the USERS.SYS header
  int32_t Uploads{};  // caller's total uploads
  std::string Comment{};  // DOOR.SYS line 50; PCBoard users record comment
  int16_t UserRecord{};  // caller's record number in the BBS user file
  std::string UsersFilePath{};  // path of the PCBoard users file (PCBOARD.DAT line 29)
  std::string ProgramVersion{};  // version text shown after ProgramName (" v1.2")
  std::string DataPhone{};  // business or data phone
  int16_t ElapsedField{};  // 16-bit field at offset 183 of the PCBoard users record and at offset 220 of the USERS.SYS header
  int16_t HelpLineShown{};  // 1/0: the two status lines show the sysop key legend instead of the caller data
  int16_t ChatActive{};  // 1/0: the sysop's chat mode is running
  std::string ComPortText{};  // port text as read, a port name such as COM1 followed by a colon
  std::string DoorSysBaudText{};  // DOOR.SYS line 2 as read
  std::string CrLf{};  // carriage return and line feed
  int16_t LastKey{};  // the first two bytes of the last key read, as a little-endian 16-bit number (an extended key gives 0 in the low byte and its scan code in the high byte)
  int16_t MinutesInDoor{};  // NowMinute minus DoorStartMinute
  int16_t SkipNewline{};  // 1/0: the cursor already stands at the start of a fresh line, so InputField does not move to a new line when it returns; it clears the flag instead
  std::string Esc{};  // the escape character (code 27)
  std::string GraphicsText{};  // graphics-mode text from the drop file
  int32_t LastKeySecond{};  // time of the last key, seconds after midnight
  int16_t TimeLeftAtEntry{};  // minutes left when the door started (999 for a local start)
  std::string LastName{};  // caller's last name
  int16_t DoorStartMinute{};  // minute of the day at which the door started
  std::string SecondsLeftText{};  // DOOR.SYS line 18 as read
  std::string SpaceChar{};  // a single blank
  int16_t FossilStatus{};  // status returned when the port was opened through the FOSSIL driver; 6484 (the FOSSIL signature 1954 hexadecimal) means a driver answered
  int16_t SysopTimeAdjust{};  // minutes taken away by the sysop's time keys (negative = minutes given)
  std::string DorinfoSysopFirst{};  // DORINFOx.DEF line 2
  std::string DorinfoSysopLast{};  // DORINFOx.DEF line 3
  std::string DropSysopName{};  // DOOR.SYS line 35
  int16_t SuppressCodes{};  // nonzero: the next DisplayText call prints colour-code characters literally; DisplayText resets it to 0
  int16_t CursorRow{};  // row where the next output goes, 1 to 23
  int16_t CursorCol{};  // column where the next output goes, 1 to 80
  std::array<uint8_t, 128> PcbSysImage{};  // image of PCBOARD.SYS
  std::array<uint8_t, 400> PcbUserImage{};  // image of the caller's PCBoard users record
  std::array<uint8_t, 258> UsersHeaderImage{};  // image of the USERS.SYS header
  std::array<uint8_t, 285> UsersHeaderImage15{};  // image of the extended USERS.SYS header
  // Extra fields for today's BBS software (DOOR32.SYS and the transports).
  int16_t Door32CommType{};    // DOOR32.SYS line 1: 0 local, 1 serial, 2 telnet
  int32_t Door32Handle{-1};    // DOOR32.SYS line 2: the comm or socket handle
  std::string Door32Software;  // DOOR32.SYS line 4
  std::array<std::string, 11> Door32Lines{};  // DOOR32.SYS lines as read, for rewriting
  int16_t Door32Seconds{};     // 1/0: DOOR32.SYS line 9 gave seconds (a value above 1440)
  std::string Door32LineEnd;   // the line end DOOR32.SYS came with: CR LF or a bare LF
  // DOOR.SYS lines 16, 26, 42 and 51 as read when their number is too wide for its 16-bit
  // field (the field then holds the nearest value); empty when it fits.
  std::string DoorSysLine16{};
  std::string DoorSysLine26{};
  std::string DoorSysLine42{};
  std::string DoorSysLine51{};
  int16_t DoorSysLinesRead{};  // how many lines DOOR.SYS had (the writer gives as many back)
  int16_t NameFromAlias{};     // 1/0: the name line was empty and UserName is the alias line
  std::string CallInfoLine2{};  // CALLINFO.BBS line 2 as read
  int16_t StreamCaller{};       // 1/0: the caller is on /STDIO or a socket, whatever the file says
  int16_t Utf8Caller{};        // 1/0: caller's terminal speaks UTF-8 (/UTF8)
};

// Minute of the day from a text of the form HH:MM (first two and last two characters).
int16_t MinuteOfDay(const std::string& hhmm);

// Time bookkeeping: brings NowMinute, MinutesInDoor, MinutesOn and TimeLeft up to date.
void RecomputeTimeLeft(CallerState& cs, Clock& clock);

}  // namespace ak
