// What the uninstaller leaves behind after a complete removal: the product
// folder below the system directory, and its own program file, which a
// batch file deletes once the process has ended.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The product folder below the system directory (the CreateFolder/Folder/Dir
// levels); empty when there are no levels or the result would not lie
// strictly below the system directory by whole folders.
std::u16string SystemProductFolder();
// Deletes that folder's tree and then its empty parents up to the system
// directory; false when there is no such folder.
bool RemoveSystemProductFolder();

// The batch's text in the ANSI code page: a loop that deletes the program
// file until it is gone, then an "rd" of each of `emptyFolders` in order
// (only an empty folder goes), then the batch itself. "%" is doubled so that
// the interpreter reads it literally. False when the code page cannot hold a
// path exactly: a "?" in its place would be a wildcard for del.
bool SelfDeleteBatchText(std::u16string_view programPath, std::u16string_view batchPath, std::string& text,
                         const std::vector<std::u16string>& emptyFolders = {});

// Writes the batch for `programPath` into a new file of `folder` whose name
// no other file has (created exclusively, never opened when it exists);
// the batch's path, or empty when nothing was written.
std::u16string CreateSelfDeleteBatch(std::u16string_view folder, std::u16string_view programPath,
                                     const std::vector<std::u16string>& emptyFolders = {});

// The folders the batch removes after the program: the program's folder
// and those above it up to the first level below the system directory,
// when the program lies in the product folder there (the uninstaller's
// own folder, which the worker could not remove while the program ran).
std::vector<std::u16string> ProgramFoldersToRemove(std::u16string_view programPath);

// The running program's batch, in the Windows folder (only administrators
// may write there), started hidden through the shell once the program file
// is no longer read-only. True when the batch was started.
bool WriteSelfDeleteBatch();
