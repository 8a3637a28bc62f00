// Which folders the clean-up may remove. Folder paths reach the clean-up
// from configuration texts, so a path is taken only in its plain form and
// never when it is, or holds, one of the machine's own folders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The path as "X:\a\b" without a final separator; false when it has no
// folder below the drive, an empty, "." or ".." segment (or one ending in a
// dot or blank, which Windows would strip), a second colon or a wildcard.
bool PlainFolderPath(std::u16string_view path, std::u16string& plain);

// The machine's known folders: Windows, System32, the program-files
// folders, user profiles and their data folders, the Start menu and desktop
// folders, the printer driver directory.
std::vector<std::u16string> KnownRootFolders();

// True when `folder` (a plain path) is one of the machine's own: one of
// `roots` or a folder holding one, or any folder the fresh machine held
// (Windows keeps those protected), whatever its name.
bool IsMachineFolder(std::u16string_view folder, const std::vector<std::u16string>& roots);

// True when `path` (plain) lies strictly inside `folder` (plain), ignoring case.
bool IsInside(std::u16string_view path, std::u16string_view folder);
