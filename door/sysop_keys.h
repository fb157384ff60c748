// The sysop's keys: what a local key does to the caller record and the
// door's state is decided apart from the screen (ApplySysopKey, a pure
// table); Door::SysopKey applies the change and then runs the step it is
// told to.
#pragma once

#include <cstdint>

#include "door/door_state.h"
#include "dropfiles/caller_record.h"

namespace knbox {

enum class SysopStep {
  kNothing,
  kStatusLine,
  kStatusLineWhenShown,  // only while the local display is on
  kToggleHelpLine,
  kShell,
  kEndCall,
  kToggleDisplay,
  kChat,
};

// key_code: a one-character key's code, or an extended key's scan code x 256.
SysopStep ApplySysopKey(int32_t key_code, CallerRecord& caller, DoorState& state);

// -1 becomes 0, anything else -1.
int16_t ToggledFlag(int16_t flag);

}  // namespace knbox
