// The Basic page: copies, collation, reverse order, duplex, print quality
// and the favourite the settings are known under. It owns the sheet's change
// watch, through which every page learns whether the settings changed.
#pragma once

#include <memory>
#include <string>

#include "cfgfile/change_tracker.h"
#include "pages/framework/control_wrappers.h"
#include "pages/framework/print_page.h"

class BasicPage : public PrintPage {
public:
    // Made when the page first opens; lives until the sheet ends.
    std::unique_ptr<printprops::ChangeWatch> changeWatch;
    // Plain media, no reverse order and no poster (the Layout page clears it
    // for the poster).
    int duplexAvailable = 1;

    // The settings no longer match a favourite: they become untitled.
    void MarkUntitled();
    // Puts every control in line with the working device mode.
    void Refresh();
    // The pictures shown now: the duplex preview (static 1453) and the
    // collation picture (1176).
    int DuplexPreviewId() const { return duplexPreview_; }
    int CollatePictureId() const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code, HWND control) override;
    BOOL OnNotify(NMHDR* header, LRESULT& result) override;
    BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& answer) override;

private:
    void Attach();
    void LoadFavoriteList();
    void SetDuplexAvailable(bool on);
    void ShowDuplexPreview(int duplex, int orientation);
    // The duplex radios, the manual box and what depends on them, from the settings.
    void ShowDuplexChoice();
    void SetPaperMediaAllowed(int allowed);
    void ShowIcon(int id, bool shown) const;
    void Snapshot();
    std::u16string ComboText() const;
    void ShowComboText(const std::u16string& text) const;
    void ShowPlainBox(UINT textId, UINT captionId) const;
    void ShowEnglishError(const char16_t* text) const;
    std::u16string Untitled() const;
    std::u16string FavoriteName() const;
    void OnCopiesLeave();
    void OnCollate();
    void OnReverseOrder();
    void OnQuality(int id);
    void OnDuplex(int id);
    void OnDefaults();
    void ApplyFavorite();
    void CheckFavoriteName();
    void RestoreFavoriteText();
    void CancelFavoriteSelection();
    void SaveFavorite();
    void DeleteFavorite();
    LRESULT OnLeave();
    void OnShown();
    void DrawCollatePicture(const DRAWITEMSTRUCT& item) const;

    CIntSpin copiesSpin_;
    CIntEdit copiesEdit_;
    CCtlWnd favorites_;
    CRadioGroup duplexGroup_;
    CRadioCtl noDuplex_;
    CRadioCtl longEdge_;
    CRadioCtl shortEdge_;
    CRadioCtl manualBox_;
    CRadioGroup qualityGroup_;
    CRadioCtl quality1200_;
    CRadioCtl quality600_;
    CRadioCtl collateBox_;
    CRadioCtl reverseBox_;
    CCtlWnd saveButton_;
    CCtlWnd deleteButton_;
    std::u16string lastFavoriteText_;
    bool selectionMade_ = false;
    int duplexPreview_ = 0;
    HWND mediaTip_ = nullptr;
    HWND duplexTip_ = nullptr;
    std::u16string tipText_;
};

inline constexpr DLGPROC BasicPageProc = PrintPage::PageProc<BasicPage, PageSlot::Basic>;

// The calling thread's change watch; null before the Basic page opened.
printprops::ChangeWatch* SheetChangeWatch();
