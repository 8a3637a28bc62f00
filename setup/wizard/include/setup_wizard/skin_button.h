// A push, check or radio button painted from the bitmap library's pictures;
// it reacts to the mouse only.
#pragma once

#include "platform/window.h"

// Posted to the other buttons of a skinned radio button's group: uncheck.
#define WM_SKIN_UNCHECK 0x500

class CxSkinButton {
public:
    enum Type { Push = 0, Check = 2, Radio = 4 };

    CxSkinButton() = default;
    ~CxSkinButton();
    CxSkinButton(const CxSkinButton&) = delete;
    CxSkinButton& operator=(const CxSkinButton&) = delete;

    // Takes over the dialog's control: type from its style, owner-drawn.
    bool SubclassDlgItem(UINT id, HWND dialog);
    // Loads bitmaps 149 to 152 from the current resource module; the
    // arguments are kept for the callers and ignored.
    void SetSkin(UINT normal = 0, UINT down = 0, UINT over = 0);
    HWND GetSafeHwnd() const { return hwnd_; }
    Type ButtonType() const { return type_; }
    // The bitmap id the last paint used (0: the button-face colour).
    UINT LastDrawnBitmap() const { return lastBitmap_; }

    // The dialog hands its WM_DRAWITEM here; true when it was a skinned button.
    static bool ReflectDrawItem(LPARAM drawItem);

private:
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void TrackLeave(DWORD extra);
    void DrawItem(const DRAWITEMSTRUCT& item);
    void DeleteBitmaps();
    bool PointerOver(LPARAM at) const;

    HWND hwnd_ = nullptr;
    WNDPROC original_ = nullptr;
    bool checked_ = false;
    Type type_ = Push;
    bool hover_ = false;
    bool pressing_ = false;
    HBITMAP normal_ = nullptr, down_ = nullptr, disabled_ = nullptr, over_ = nullptr;
    SIZE bitmapSize_{0, 0}; // the four states share one size
    UINT lastBitmap_ = 0;
};
