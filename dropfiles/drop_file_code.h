// The drop-file format codes a caller record's DropFileType holds; 0 until
// a reader has run. No drop file has code 5: a record of that type writes
// nothing back at the end of the call.
#pragma once

#include <cstdint>

namespace knbox {

enum DropFileCode : int16_t {
  kPcboardSys = 1,
  kUsersSys = 2,
  kDoorSys = 3,
  kCallInfoBbs = 4,
  kUnusedDropFile = 5,
  kDorInfoDef = 6,
  kSfDoorsDat = 7,
  kUserInfoDat = 8,
  kGtUserBbs = 9,
  kTriBbsSys = 10,
  kDoor32Sys = 11,
  kBbsDevDrp = 12,
};

}  // namespace knbox
