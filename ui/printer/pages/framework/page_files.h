// Files the pages take from the user: watermark pictures.
#pragma once

#include <string>

#include "platform/win_types.h"

// True when the file can be read, is not empty and starts with "BM".
bool IsBmpFile(LPCWSTR path);
// The open-file dialog with `filter` (pairs ending in a null, the first
// chosen) starting in the folder `path`; on OK the chosen path (at most 255
// characters) replaces `path` and the result is 1, else 0.
int BrowseFile(HWND owner, std::u16string& path, LPCWSTR filter);
