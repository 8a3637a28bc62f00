// The Paper page: paper size (the fixed papers and the user's custom ones),
// media type, paper source and, for A5 only, the feed direction; a button
// opens the custom paper dialog. Every choice is written at once into the
// working device mode.
#pragma once

#include <string>

#include "pages/framework/control_wrappers.h"
#include "pages/paper/paper_choices.h"
#include "pages/framework/print_page.h"

class PaperPage : public PrintPage {
public:
    // Cleared by the Basic page while two-sided printing is chosen.
    int mediaAllowed = 1;
    // Cleared while the paper or the medium forces manual feed.
    int sourceAllowed = 1;

    // The tip of an information icon (1446, 1450 or 1449) as it would show now.
    std::u16string TipText(int iconId) const;
    // Puts every control in line with the working device mode.
    void Refresh();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code, HWND control) override;
    BOOL OnNotify(NMHDR* header, LRESULT& result) override;
    BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& answer) override;

private:
    void SetTexts() const;
    void FillPaperList() const;
    bool NoteOwnSize();
    void FillMediaList() const;
    void FillSourceList() const;
    void ShowIcon(int id, bool shown) const;
    void ShowSource(SourceEffect effect);
    void ShowMediaAllowed();
    void ShowFeed(const PaperView& view);
    void SetDuplexAvailable(bool on) const;
    void Select(const CCtlWnd& list, int index) const;
    int SelectedData(const CCtlWnd& list) const;
    short PublicShort(DWORD bit, short fallback) const;
    std::u16string Untitled() const;
    void OnPaper();
    void OnMedia();
    void OnSource();
    void OnFeed(int id);
    void OnDefaults();
    void OnCustomPaper();
    void DrawPicture(const DRAWITEMSTRUCT& item) const;

    CCtlWnd paperList_;
    CCtlWnd mediaList_;
    CCtlWnd sourceList_;
    CRadioGroup feedGroup_;
    CRadioCtl feedNormal_;
    CRadioCtl feedRotated_;
    HWND mediaTip_ = nullptr;
    HWND sourceTip_ = nullptr;
    HWND feedTip_ = nullptr;
    bool prepared_ = false;  // the settings file has its custom paper section
    OwnPaperSize ownSize_;   // the application's own size, listed last
    bool ownShownTurned_ = false; // listed at its size turned: the orientation is landscape
    std::u16string tipText_; // what the last tip asked for points at
};

inline constexpr DLGPROC PaperPageProc = PrintPage::PageProc<PaperPage, PageSlot::Paper>;
