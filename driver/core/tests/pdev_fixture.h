// A device record of this build's size for tests, freed at scope end.
#pragma once

#include "core/pdev.h"

namespace testpdev {

class Record {
public:
    Record() : pdev_(AllocPDEV()) {}
    ~Record() { FreePDEV(pdev_); }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    PDEV* get() { return pdev_; }
    DEVDATA& dd() { return pdev_->dd; }
    FAXBLOCK* fax() { return FaxBlock(pdev_); }

private:
    PDEV* pdev_;
};

} // namespace testpdev
