// The driver's temporary files ("pn", "ps", "head"): made in the user's
// templates folder and gone at the end of the document, or with the process
// when it dies first.
#pragma once

#include "platform/win_types.h"

struct PDEV;

// A new empty temporary file named with `prefix` (GetTempFileNameA) in the
// user's templates folder, or the common application-data folder when that
// cannot be had; opened for reading and writing, shared for reading, and
// deleted when its handle closes. Its path goes to `path`. Null (and `path`
// empty) on failure; `failure` names the step.
enum class TempFileStep { Folder, Name, Create };
HANDLE CreateDriverTempFile(const char* prefix, char (&path)[260], TempFileStep* failure = nullptr);
// Rewinds a temporary file to its start.
BOOL RewindFile(HANDLE file);
// Closes an open temporary file, which deletes it, and clears its handle and path.
void CloseAndDeleteTempFile(HANDLE& handle, char (&path)[260]);

// Drops the pages not yet written (core/page_output.h); closes (and so
// deletes) each open temporary file of the record, clearing its handle and
// stored path; lets the back end free its document buffer;
// zeroes the document's page counters.
void EndDocumentFiles(PDEV* pdev);
