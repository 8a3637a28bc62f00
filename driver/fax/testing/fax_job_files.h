// The files the address book leaves for a fax job, written here as test
// fixtures field by field: the job information file "%dINFO" and the cover
// file "%dCover" in the user's fax work folder. Also the job a fixture fax
// queue hands to every document (see fax_job_fixture_plugin.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace faxfixture {

inline constexpr char kInfoSignature[] = "000000-FAXINFO-00001";

struct FaxJobInfo {
    std::vector<std::string> numbers; // each cut to 31 characters
    std::uint8_t coverFlag = 0;       // 1: the job has a cover page
    std::string coverName;            // cut to 31 characters
    std::string signature = kInfoSignature;
};

// The job's own information: the numbers, and the cover "%dCover" when asked.
FaxJobInfo JobInfo(DWORD jobId, const std::vector<std::string>& numbers, bool withCover);

//   0        20  signature, no terminator
//   20        1  N, the number of fax numbers
//   21     32 N  the numbers, zero-terminated within 32 bytes
//   21+32N    1  cover flag
//   22+32N   32  cover file name, zero-terminated
std::vector<std::uint8_t> EncodeFaxJobInfo(const FaxJobInfo& info);

// A cover page for a fax paper and resolution index: raw 8-bit gray, exactly
// the fax gray page (fax width x gray height), white with the top eighth black.
std::vector<std::uint8_t> CoverPage(int paperIndex, int resolutionIndex);

// Writes "%dINFO" (and, when `cover` is not empty, "%dCover") into the
// current user's fax work folder of the machine, creating the folder.
// False when a file could not be written.
bool WriteFaxJobFiles(DWORD jobId, const std::vector<std::uint8_t>& info,
                      const std::vector<std::uint8_t>& cover = {});

// The fixture fax queue's job: the numbers and cover choice handed to every
// document printed to the queue, kept in the queue's printer data.
struct StagedFaxJob {
    std::vector<std::string> numbers;
    bool cover = false;
};
DWORD StageFaxJob(const std::u16string& queue, const StagedFaxJob& job);
bool ReadStagedFaxJob(HANDLE printer, StagedFaxJob& job);

} // namespace faxfixture
