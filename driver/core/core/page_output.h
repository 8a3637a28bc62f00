// Pages a back end has handed on but not yet written (a printer build
// encodes them on other threads). The record owns the object for one
// document: its pages are written out before the record's job moves to
// another record, and dropped unwritten with the document's files.
#pragma once

#include "platform/win_types.h"

struct PDEV;

class PageOutput {
public:
    // Dropping waits for the pages still being made, frees them and writes
    // nothing.
    virtual ~PageOutput() = default;
    // Writes every page handed on, in order. FALSE when one failed: nothing
    // after it is written, then or later.
    virtual BOOL Finish() = 0;
};

// TRUE when the record has no pending pages or all were written.
BOOL FinishPageOutput(PDEV* pdev);
void DropPageOutput(PDEV* pdev);
