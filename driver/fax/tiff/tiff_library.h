// The outside TIFF library "tiffLib.dll" in the "\3\" folder of the printer
// driver directory, loaded at the first page of a job and released at its end,
// and the job's TIFF file that it writes.
#pragma once

#include <string>

#include "fax_job.h"
#include "tiff/add_frame_param.h"

// The job's TIFF file: the fax work folder and "%04d%02d%02d%d" of the job
// time's year, minute, second and milliseconds, then "_" and the job id so
// that two jobs started in the same millisecond cannot share a file.
std::string FaxTiffFileName(const SYSTEMTIME& jobTime, DWORD jobId);
std::string FaxTiffPath(const FaxPdev& pdev);

// "<driver directory>\3\tiffLib.dll".
std::string TiffLibraryPath();

// Loads the library and its three entry points when not yet done, then opens
// the job's TIFF file when none is open.
BOOL InitTiffLib(FaxPdev& pdev);
// Forgets the entry points and the open file and frees the library.
void ReleaseTiffLib(FAXJOBSTATE& job);
// Appends one frame (faxWidth x faxHeight bits) to the open TIFF file.
BOOL Compress2Tiff(FaxPdev& pdev, const BYTE* faxImage);
// The job's next frame as the library takes it, and the library taking one
// (from any thread, one at a time); whether the job has a file to take them.
AddFrameParam FrameParam(const FaxPdev& pdev, const BYTE* faxImage);
BOOL AddTiffFrame(PFN_AddFrame add, void* tiff, const AddFrameParam& param);
bool CanAddFrames(const FAXJOBSTATE& job);
