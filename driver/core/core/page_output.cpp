#include "core/page_output.h"

#include "core/pdev.h"

BOOL FinishPageOutput(PDEV* pdev) { return !pdev->pageOutput || pdev->pageOutput->Finish(); }

void DropPageOutput(PDEV* pdev) {
    delete pdev->pageOutput;
    pdev->pageOutput = nullptr;
}
