// The local screen's image, for putting it back after a shell or a chat.
#include "door/door.h"

namespace knbox {

ScreenImage Door::SaveScreen() { return Screen().CopyScreen(); }

}  // namespace knbox
