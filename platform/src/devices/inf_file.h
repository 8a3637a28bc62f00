// What the device family reads of a driver package's INF file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/guid.h"
#include "platform/profile_strings.h"
#include "platform/win_types.h"

namespace platform::devices {

struct InfModel {
    std::u16string description;
    std::u16string installSection;
    std::vector<std::u16string> hardwareIds;
};

struct InfFile {
    std::u16string path; // Windows path
    GUID classGuid{};
    std::u16string className;
    std::u16string provider;
    std::vector<InfModel> models;
    std::vector<std::u16string> sourceFiles; // [SourceDisksFiles] names
    // The file's text, parsed once when it was read: every value comes from it.
    std::shared_ptr<const ProfileText> text;
};

// INF files larger than this, or listing more models, are refused
// (ERROR_FILE_TOO_LARGE).
inline constexpr std::uintmax_t kMaxInfBytes = 1u << 20;
inline constexpr std::size_t kMaxInfModels = 10000;

// ERROR_FILE_NOT_FOUND, ERROR_FILE_TOO_LARGE, ERROR_NOT_ENOUGH_MEMORY, or ERROR_WRONG_INF_STYLE for a
// file without a [Version] signature of an NT-style INF.
DWORD ReadInf(const std::u16string& path, InfFile& inf);
// The same for the bytes of the INF at `path`, already read.
DWORD ParseInf(const std::u16string& path, const std::vector<BYTE>& bytes, InfFile& inf);
// The raw bytes of an INF (under the same size limit).
DWORD ReadInfBytes(const std::u16string& path, std::vector<BYTE>& bytes);

// A key's value (empty when missing); a section's keys, or the file's
// sections for a null section; trimming of blanks and quotes; a comma list;
// %name% texts replaced from [Strings].
std::u16string Value(const InfFile& inf, const std::u16string& section, const std::u16string& key);
std::vector<std::u16string> Names(const InfFile& inf, const std::u16string* section);
std::u16string Trim(std::u16string_view s);
std::vector<std::u16string> SplitCommas(std::u16string_view s);
std::u16string Expand(const InfFile& inf, const std::u16string& text);

// The model of the INF that names `hardwareId`, or null.
const InfModel* ModelFor(const InfFile& inf, std::u16string_view hardwareId);

} // namespace platform::devices
