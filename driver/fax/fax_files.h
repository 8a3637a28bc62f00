// The files of a fax job in the machine: the fax work folder, and reading,
// sizing and deleting files in it by their Windows (8-bit) paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

// The fax work folder "<application data>\DUREVE\Fax\" with its trailing
// backslash, both folders created when missing; empty when the user's
// application-data folder is unknown.
std::string FaxWorkFolder();

// The driver's own form of the above: the folder into a buffer of `size` bytes (at
// most 260 characters kept). FALSE only for a missing buffer or no room.
BOOL GetQuenloDir(char* buffer, int size);

// "%dINFO" and "%dCover" for a job id.
std::string FaxInfoFileName(DWORD jobId);
std::string FaxCoverFileName(DWORD jobId);

enum class FaxFileRead { Ok, Missing, Failed, TooLarge };

// Reads a whole file of at most `limit` bytes.
FaxFileRead ReadFaxFile(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& data);
// Size of an existing file; false when it cannot be opened.
bool FaxFileSize(const std::string& path, std::uint64_t& size);
bool FaxFileExists(const std::string& path);
// Deletes the file; false when it was not there or could not be deleted.
bool DeleteFaxFile(const std::string& path);
