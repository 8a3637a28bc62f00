// What a dialog's picture controls show, for tests that compare a language's
// pictures with another's: a mirrored dialog must show its pictures as
// drawn, their digits and words readable.
#pragma once

#include <map>

#include "platform/window_picture.h"

namespace platform_testing {

// The picture of each visible picture control (a static or a button showing
// a bitmap) of `dialog` and of the dialogs inside it, by control id. Icons
// are left out: a mirrored window mirrors them, as Windows does.
std::map<int, platform::Picture> ControlPictures(HWND dialog);

} // namespace platform_testing
