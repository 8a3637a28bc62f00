// Clean-up routines of the uninstall: folder trees, registry key trees,
// processes by name and the restart. None of them shows anything; folders,
// files and keys that cannot be removed stay where they are.
#pragma once

#include <string>
#include <string_view>

// Removes the folder and everything below it, read-only entries included;
// links are removed, never followed. 2 when the path does not exist, 3 when
// the path is refused (see below), else 0 whatever was left behind.
//
// The path comes from configuration texts, so it must be a plain absolute
// path ("X:\a\b"): no "." or ".." segments, no empty segments, no second
// colon, no wildcards, and neither a known system folder nor a folder that
// holds one (drive roots, Windows, System32, Program Files, profiles...).
int DeleteFolderTree(std::u16string_view path);

// Removes `path` and then each folder above it while it is empty, up to but
// not including `baseFolder`; known system folders are never removed. 3 for
// an empty or refused path, else 0; nothing is removed when `path` is not
// inside `baseFolder`.
int RemoveEmptyParentDirs(std::u16string_view path, std::u16string_view baseFolder);

// True when `path` is a folder with nothing in it.
bool IsEmptyFolder(const std::u16string& path);

// Removes every subkey below the HKEY_LOCAL_MACHINE key `keyPath`, deepest
// first; the key itself and its values stay. Subkeys that cannot be opened
// or deleted are passed over.
void DeleteKeyTree(std::u16string_view keyPath);

// Ends the first process in the process list whose program file name equals
// `name` without regard to case (exit code 0); at most one per call.
void KillProcessByName(std::u16string_view name);
// 0 when a process of that program file name runs, 3 otherwise.
int IsProcessRunning(std::u16string_view name);

// Asks for a forced restart: 1 when requested, 0 when the system version or
// the process token cannot be read.
int RebootSystem();
