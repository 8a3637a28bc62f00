// The shell family's object factory.
#pragma once

#include "platform/shell.h"

namespace platform::shell {

// A new shell link, asked for the interface `iid`.
HRESULT CreateShellLink(REFIID iid, void** object);

} // namespace platform::shell
