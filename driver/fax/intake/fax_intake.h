// Fax job intake: the job information file "%dINFO" that the address book
// leaves in the fax work folder, read once per job at the first finished page.
//
//   0        20  "000000-FAXINFO-00001", no terminator
//   20        1  N, the number of fax numbers (at most 99)
//   21     32 N  the numbers, 8-bit text zero-terminated within 32 bytes
//   21+32N    1  cover flag (1: the job has a cover page)
//   22+32N   32  cover file name, zero-terminated
//
// An empty file means the user cancelled in the address book.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "fax_files.h"
#include "fax_job.h"

inline constexpr char kFaxInfoSignature[] = "000000-FAXINFO-00001";
inline constexpr std::size_t kFaxInfoSignatureSize = 20;
inline constexpr std::size_t kCoverNameFieldSize = 32;

enum class FaxIntake {
    Ok,
    NoWorkFolder,   // the user's application-data folder is unknown
    Missing,        // no information file for the job
    Unreadable,
    Cancelled,      // empty file: the user cancelled
    BadSignature,
    NoRecipients,   // count 0: nothing to send the fax to
    TooManyNumbers, // count above the 99 the fax block holds
    ShortRead,      // the file ends inside a field
};

// Every outcome but Ok ends the job: the page fails, and the job is
// cancelled and deleted.
inline bool FaxIntakeCancelsJob(FaxIntake result) { return result != FaxIntake::Ok; }
const char* FaxIntakeName(FaxIntake result);

// The reading steps over the file's bytes, in this order; each moves the
// reader on. The numbers go into dev.FaxSettings, the cover into job.
// A cover name other than this job's bare "%dCover" drops the cover page.
FaxIntake ParseFaxInfo(std::span<const std::uint8_t> file, DWORD jobId, FAXDEVDATA& dev, FAXJOBSTATE& job);

// Finds, reads and deletes the job information file, fills FaxSettings and
// the cover fields and stamps jobTime.
FaxIntake InitFaxParam(FaxPdev& pdev);
// The intake of the first page: InitFaxParam, then the TIFF library and file.
BOOL InitFaxJob(FaxPdev& pdev);
