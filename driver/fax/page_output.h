// The fax build's page output: each finished sheet becomes one frame of the
// job's TIFF file; the first page of a job first runs the intake and puts the
// cover page in front.
#pragma once

#include <cstdint>
#include <vector>

#include "convert/fax_convert.h"
#include "fax_job.h"
#include "fax_job_control.h"

// The sheet centred on a white gray page of the fax page's size.
bool GenerateDestGrayImg(const FaxPdev& pdev, FaxBuffer& page, DWORD size[2]);
// One gray page to one TIFF frame; outputPageCount grows by one on success.
BOOL GrayImg2Tiff(FaxPdev& pdev, const BYTE* image, DWORD width, DWORD height);
// The cover file as the next frame; deleted after use unless the trace is on.
BOOL DrawFaxCover(FaxPdev& pdev);
// The CompressPage hook.
BOOL CompressPage(FaxPdev& pdev);
// The fax part of SendEntiePage once a sheet is ready: converts it, and when
// that fails cancels and deletes the spooler job. Always TRUE, so GDI goes on
// with the document.
BOOL FaxOutputSheet(FaxPdev& pdev, FaxJobControl& control);
