// What the sysop's two bottom rows hold: the status rows (who is on, speed,
// time used and left) and the key legend that replaces them on Home. Both
// are composed here as plain cells, so drawing is a copy into the screen.
#pragma once

#include <array>
#include <string>

#include "dropfiles/caller_record.h"
#include "dropfiles/shown_caller.h"
#include "services/console/pc_colours.h"
#include "services/console/screen_model.h"
#include "services/console/screen_size.h"

namespace knbox {

using StatusRow = std::array<ScreenCell, kScreenColumns>;

struct StatusRows {
  StatusRow top;     // screen row 24
  StatusRow bottom;  // screen row 25
};

constexpr uint8_t kStatusAttr = MakeAttr(kBlack, kLightGrey);
constexpr uint8_t kNodeAttr = MakeAttr(kYellow, kRed);
// The blink bit alone, added to an attribute.
constexpr uint8_t kBlinkAttr = MakeAttr(kBlink + kBlack, kBlack);

// PCBoard drop files (PCBOARD.SYS and USERS.SYS) carry SysopNext.
bool PcboardDropFile(const CallerRecord& caller);

// title_version: Title followed by Version; clock_text: the time now, "hh:mm".
StatusRows ComposeStatusRows(const CallerRecord& caller, const ShownCaller& shown, const std::string& title_version,
                             const std::string& clock_text);
StatusRows ComposeKeyLegend(const CallerRecord& caller);

// Copies both rows into screen rows 24 and 25 as BIOS-style cell writes.
void PutStatusRows(ScreenModel& screen, const StatusRows& rows);

// Minutes right-aligned so the last digit stands in column 73.
std::string MinutesField(int minutes);
// The status row's form of the number of calls: "1,234", "12", " 5 ".
std::string TimesOnField(int times_on);

}  // namespace knbox
