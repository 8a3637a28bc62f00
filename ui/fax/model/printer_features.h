// The three fax settings a user chooses, each a list with a current entry:
// paper and resolution from the configuration file, orientation fixed. The
// positions of the current paper and resolution are the fax paper index and
// fax resolution index the address book and the rendering driver agree on.
#pragma once

#include <memory>
#include <string>

#include "cfg_file.h"
#include "paper_value.h"

class CDevmode;

class CFeatures {
public:
    virtual ~CFeatures() = default;
    virtual BOOL IsValidIndex(int) const { return TRUE; }
    int current = 0;
};

class CPaper : public CFeatures {
public:
    BOOL IsValidIndex(int index) const override;
    // The first entry whose paper number equals `paperNum` as 16-bit values; -1 when none.
    int FindPaper(int paperNum) const;
    CPaperValue value;
};

class CResolution : public CFeatures {
public:
    BOOL IsValidIndex(int index) const override;
    CResolutionValue value;
};

class COrientation : public CFeatures {
public:
    static constexpr int kPortrait = 0;
    static constexpr int kLandscape = 1;
    BOOL IsValidIndex(int index) const override { return static_cast<unsigned>(index) <= 1 ? TRUE : FALSE; }
    COrientationValue value;
};

class CPrinterFeatures {
public:
    explicit CPrinterFeatures(CDevmode* devmode) : devmode_(devmode) {}
    ~CPrinterFeatures() { ReleaseFeatures(); }
    CPrinterFeatures(const CPrinterFeatures&) = delete;
    CPrinterFeatures& operator=(const CPrinterFeatures&) = delete;

    // Builds the reader and the three features once.
    void InitFeatures(const std::u16string& driverName);
    // Current entries from the device mode; an unknown paper or resolution
    // leaves that entry as it was.
    BOOL DevmodeToFeatures();
    // Current entries into the device mode. FALSE, with the device mode
    // unchanged, when the paper or resolution list has no current entry.
    BOOL FeaturesToDevmode();
    void ReleaseFeatures();

    CPaper* GetPaper() const { return paper_.get(); }
    CResolution* GetResolution() const { return resolution_.get(); }
    COrientation* GetOrientation() const { return orientation_.get(); }

private:
    CDevmode* devmode_;
    std::unique_ptr<CPrinterFeaturesCfg> cfg_;
    std::unique_ptr<CPaper> paper_;
    std::unique_ptr<CResolution> resolution_;
    std::unique_ptr<COrientation> orientation_;
};
