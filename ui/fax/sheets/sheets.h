// The two sheets and their page objects: the document sheet holds the fax
// settings page, the device sheet the About page. Each page is the empty
// frame 5000 with the page's dialog created inside it.
#pragma once

#include <memory>
#include <vector>

#include "prop_sheet.h"

class CDocPropSheetBaseMFC;
class CDevPropSheetAboutMFC;

// A sheet: its page objects, and the entries they registered.
class CPagesSheet : public CPropSheet {
public:
    using CPropSheet::CPropSheet;
    ~CPagesSheet() override;

    BOOL SavePages() override;
    BOOL CreatePageDialog(HWND page, const PROPSHEETPAGEW* descriptor) override;
    void AddPages() override;

protected:
    virtual std::unique_ptr<CPropSheet> NewPage() = 0;

private:
    std::vector<std::unique_ptr<CPropSheet>> children_;
};

class CDocPropSheet : public CPagesSheet {
public:
    using CPagesSheet::CPagesSheet;

protected:
    std::unique_ptr<CPropSheet> NewPage() override;
};

class CDevPropSheet : public CPagesSheet {
public:
    using CPagesSheet::CPagesSheet;

protected:
    std::unique_ptr<CPropSheet> NewPage() override;
};

// The fax settings page.
class CDocPropSheetBase : public CPropSheet {
public:
    using CPropSheet::CPropSheet;
    ~CDocPropSheetBase() override;

    BOOL SavePages() override;
    BOOL CreatePageDialog(HWND page, const PROPSHEETPAGEW* descriptor) override;
    void AddPages() override;

    CDocPropSheetBaseMFC* Dialog() const { return dialog_.get(); }

private:
    std::unique_ptr<CDocPropSheetBaseMFC> dialog_;
};

// The About page.
class CDevPropSheetAbout : public CPropSheet {
public:
    using CPropSheet::CPropSheet;
    ~CDevPropSheetAbout() override;

    BOOL CreatePageDialog(HWND page, const PROPSHEETPAGEW* descriptor) override;
    void AddPages() override;

private:
    std::unique_ptr<CDevPropSheetAboutMFC> dialog_;
};

// The dialog procedures of the two page frames.
INT_PTR DocPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DevPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
