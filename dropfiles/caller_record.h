// The caller record: everything the drop file says about the caller and the
// line, filled once by one reader at start-up, kept current by the framework
// (time, sysop toggles, security level) and written back by the writer of
// the same format. Texts are bytes as the BBS wrote them; numbers are the
// widths the drop files give them. Flags from or to the BBS use -1 for on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The codes DropFileType holds.
#include "dropfiles/drop_file_code.h"  // IWYU pragma: keep

namespace knbox {

// DOOR32.SYS's comm type: how the caller is connected. Other numbers may
// stand in the field.
enum Door32Comm : int16_t { kDoor32Local = 0, kDoor32Serial = 1, kDoor32Telnet = 2 };

// BBSDEV.DRP's communications types that a Linux door can use.
enum BbsDevComm : int16_t { kBbsDevLocal, kBbsDevStdio, kBbsDevSocket, kBbsDevSerial };

struct CallerRecord {
  // Caller and account.
  std::string FullName, FirstName, LastName, Alias, City, HomePhone, DataPhone;
  std::string Password;  // written back unchanged; never shown, compared or logged
  std::string BirthDate;
  int16_t UserRecordNo = 0;
  int32_t SecurityLevel = 0;
  int16_t TimesOn = 0;
  std::string LastCallDate, LastCallDateText, ExpertMode, Protocol;
  int16_t PageLength = 0;
  std::string ExpirationDate, LastScanDate, Comment, ConferenceExited, Conferences;
  int32_t Uploads = 0, Downloads = 0;
  int32_t DownloadKToday = 0, DownloadKLimit = 0, FilesToday = 0, FilesLimit = 0;
  int32_t UploadKTotal = 0, DownloadKTotal = 0;
  int16_t DoorsOpened = 0;
  int32_t MessagesLeft = 0;
  int32_t DownloadLimitBytes = 0;
  int16_t TimeLimit = 0;
  int16_t TimeUsedToday = 0;

  // Line and terminal.
  std::string BaudRate, LockedRate, ComPortText;
  int16_t ComPort = 0;
  int16_t NodeNumber = 0;
  int16_t LocalMode = 0;
  int16_t AnsiGraphics = 0;
  int16_t AnsiDetected = 0;
  std::string GraphicsText;
  int16_t ErrorCorrected = 0;
  int16_t ScreenDisplay = 0;
  int16_t PrinterOn = 0, PageBell = 0, CallerAlarm = 0;
  std::string SysopNext, NodeChat, LanguageExt;
  int16_t DataBits = 0;
  int16_t DefaultColor = 0;
  // DOOR32.SYS: how the caller is connected (a Door32Comm) and the
  // descriptor the BBS left open to that connection.
  int16_t Door32CommType = kDoor32Local;
  int32_t Door32CommHandle = 0;
  // BBSDEV.DRP: how the caller is connected (a BbsDevComm) and, for a
  // socket or a serial device, the descriptor the door inherits.
  int16_t BbsDevCommType = kBbsDevLocal;
  int32_t BbsDevCommHandle = -1;
  // The caller's screen as the drop file gives it; 0 where it does not.
  int16_t ScreenColumns = 0, ScreenRows = 0;
  // The character set of the caller's terminal as the drop file names it
  // (an IANA name); empty where it names none.
  std::string TerminalCharset;

  // Time.
  int16_t MinutesLeft = 0;
  int16_t MinutesLeftNow = 0;
  int16_t MinutesUsed = 0;
  std::string LogonTime;
  int16_t LogonMinute = 0;
  std::string LogonTimeText;
  int32_t LogonSeconds = 0;
  std::string SecondsLeftText, EventTime, LastCallTime;
  int16_t TimeCredits = 0;
  // BBSDEV.DRP: when the BBS logs the caller off, in seconds since the
  // epoch; nothing when it sets no limit.
  std::optional<int64_t> ForcedLogoff;

  // BBS and sysop.
  std::string BbsName, DropBbsName, SysopFirstName, SysopLastName, SysopName;
  std::string DorInfoSysopFirst, DorInfoSysopLast, DoorSysSysopName;
  std::string MainDirectory, GenDirectory;
  // The sysop's name as BBSDEV.DRP gives it.
  std::string DropSysopName;

  // Drop-file bookkeeping.
  std::string DropFilePath, SavedDropPath;
  int16_t DropFileType = 0;  // a DropFileCode
  std::string PcbDatPath, UsersFilePath, CallerLogPath;
  int16_t UsersSysVersion = 0;
  int16_t LogoffRequested = 0;
  // Line end the drop file was read with, used again when it is written back.
  std::string DropLineEnd = "\r\n";

  // Carried only to be written back, named after their source.
  std::string DoorSysBaud, AnsiNgText, RecordLockingText;  // DOOR.SYS
  std::string DorInfoBaudLine, TrailingLine;               // DORINFOx.DEF
  std::string CallInfoLine10, CallInfoLine24, CallInfoLine27, CallInfoLine28, CallInfoLine32, CallInfoLine34,
      CallInfoLine36, MnpText;  // CALLINFO.BBS
  int32_t CallInfoLine16 = 0;
  int32_t SfDoorsLine8 = 0, SfDoorsExtraTime = 0, SfDoorsLine25 = 0;  // SFDOORS.DAT
  std::string SfDoorsLine9, SfDoorsAnsiText, SfDoorsLine17, SfDoorsLine18, SfDoorsLine19, SfDoorsLine20, SfDoorsLine22,
      SfDoorsLine23;
  std::string TriBbsLine15;              // TRIBBS.SYS
  std::string UsersSys154, UsersSys232;  // USERS.SYS
  int32_t UsersSys228 = 0, UsersSys250 = 0;
  int16_t UsersSys236 = 0;
  std::string UserInfoLine9, UserInfoLine12, UserInfoLine16;  // USERINFO.DAT
  int16_t UserInfoLine10 = 0, UserInfoLine11 = 0, UserInfoLine13 = 0;
  int32_t UserInfoLine17 = 0, UserInfoLine18 = 0;

  // The binary records as read, so every byte the door does not know is
  // written back as it was.
  std::string PcboardSysRecord, UserFileRecord, UsersSysRecord;
};

}  // namespace knbox
