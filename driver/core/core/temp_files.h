// The driver's temporary files ("pn", "ps", "head"): made in the user's
// templates folder and gone at the end of the document.
#pragma once

#include "platform/win_types.h"

struct PDEV;

// Closes each open temporary file of the record, clears its handle and
// deletes the file by its stored path; frees the back end's document buffer;
// zeroes the document's page counters.
void EndDocumentFiles(PDEV* pdev);
