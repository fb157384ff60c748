#include "door/call_files.h"

#include <utility>

#include "door/configuration_file.h"
#include "dropfiles/drop_files.h"
#include "services/failure.h"
#include "services/files/dos_path.h"
#include "services/shown_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

void SetSysopName(CallerRecord& c, const std::string& name) {
  c.SysopName = name;
  const size_t space = name.find(' ');
  c.SysopFirstName = name.substr(0, space);
  c.SysopLastName = space == std::string::npos ? "" : name.substr(space + 1);
}

// What the configuration file names, as settings: it is stronger than the
// settings file and gives way to the command line.
void OfferConfigNames(const CallerRecord& c, Settings& settings, const std::string& config_name) {
  settings.Offer(Setting::kBbsName, c.BbsName, SettingSource::kConfigFile, config_name + " line 2");
  settings.Offer(Setting::kSysopName, c.SysopName, SettingSource::kConfigFile, config_name + " lines 3 and 4");
}

// Without a configuration file the drop file names the BBS and the sysop
// where it can.
void OfferDropFileNames(const CallerRecord& c, Settings& settings) {
  const std::string bbs = Trim(c.DropBbsName);
  const std::string dor_info = Trim(c.DorInfoSysopFirst + " " + c.DorInfoSysopLast);
  const std::string named = Trim(c.DropSysopName);
  const std::string sysop = !c.SysopName.empty()          ? c.SysopName
                            : !c.DoorSysSysopName.empty() ? c.DoorSysSysopName
                            : !named.empty()              ? named
                                                          : dor_info;
  const std::string where = "the drop file";
  if (!bbs.empty()) settings.Offer(Setting::kBbsName, bbs, SettingSource::kDropFile, where);
  if (!sysop.empty()) settings.Offer(Setting::kSysopName, sysop, SettingSource::kDropFile, where);
}

// An empty drop file, or one of another format, names nobody: there is no
// call to play, and the file is left as the BBS wrote it.
void RefuseNoCaller(const CallerRecord& c, int16_t code) {
  if (!NamesNoCaller(c.FullName)) return;
  Fail(kInputPastEnd, DropFileLocation(code), c.DropFilePath,
       "names no caller (an empty file, or not a " + DropFileKindName(code) + "?)");
}

// One name, one player: a name with control bytes never plays the record
// of the name that shows the same.
void RefuseBrokenName(const CallerRecord& c, int16_t code) {
  if (!NameHoldsControlBytes(c.FullName)) return;
  Fail(kTypeMismatch, DropFileLocation(code), c.DropFilePath,
       "names its caller with control bytes (\"" + ShownText(c.FullName).Text() +
           "\", with blanks for them here): no call is played under such a name");
}

}  // namespace

NamedConfig NamedConfigFile(std::string_view tail, const std::string& drop_option) {
  const std::string spelt = ParseCommandLine(tail, "").ConfigPath;
  const std::string word = UpperCase(spelt);
  if (word.empty() || (!drop_option.empty() && IsSwitchWord(word))) return {};
  return {word, spelt};
}

CallFiles ReadCallFiles(const NamedConfig& named, const std::string& drop_option, CallerRecord& caller,
                        Settings& settings, DropFileHost& host) {
  CallFiles files;
  if (!named.word.empty()) {
    files.config = std::make_unique<TextReader>(TextReader::Open(named.word));
    ReadConfigLines(*files.config, caller, [&host](const char* name) { return host.Env(name); });
    OfferConfigNames(caller, settings, AbsoluteDosPath(named.spelt));
  }
  // The command line wins over the configuration's first line.
  if (!drop_option.empty()) caller.DropFilePath = Trim(drop_option);
  files.drop_code = SelectDropFile(caller.DropFilePath);
  if (files.drop_code == 0) return files;
  if (files.drop_code == kGtUserBbs && files.config) ReadGtUserLines(*files.config, caller);
  ReadDropFile(files.drop_code, caller, host);
  RefuseNoCaller(caller, files.drop_code);
  RefuseBrokenName(caller, files.drop_code);
  if (files.config) {
    TakeNameSettings(caller, settings, SettingSource::kConfigFile);
  } else {
    OfferDropFileNames(caller, settings);
    TakeNameSettings(caller, settings, std::nullopt);
  }
  return files;
}

void CompleteCallerRecord(CallerRecord& c) {
  if (c.FirstName.empty() && Contains(c.FullName, " ")) c.FirstName = c.FullName.substr(0, c.FullName.find(' '));
  c.LocalMode = c.BaudRate == "LOCAL" ? 1 : 0;
}

void TakeNameSettings(CallerRecord& caller, const Settings& settings, std::optional<SettingSource> filled_by) {
  const auto stronger = [&](Setting id) { return !filled_by || settings.Value(id).source > *filled_by; };
  if (stronger(Setting::kBbsName)) caller.BbsName = Trim(settings.Text(Setting::kBbsName));
  if (stronger(Setting::kSysopName)) SetSysopName(caller, Trim(settings.Text(Setting::kSysopName)));
}

}  // namespace knbox
