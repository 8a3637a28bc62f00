// Texts of the language library by string id.
#pragma once

#include <string>

#include "platform/win_types.h"

// LoadStringW into `buffer`; when the library is null or the string missing,
// the buffer gets "id:%d missing!" with the id, provided it fits. Returns the
// length stored (0 when nothing was).
int LoadResString(HINSTANCE library, UINT id, WCHAR* buffer, int capacity);
// The same into a text of at most capacity - 1 characters.
std::u16string LoadResText(HINSTANCE library, UINT id, int capacity);
// A text that goes into the settings (a favourite's name): the library's
// text, else the English library's, else empty, never the "missing" marker,
// which would stay in the settings after the library is mended.
std::u16string LoadStoredResText(HINSTANCE library, UINT id, int capacity);
