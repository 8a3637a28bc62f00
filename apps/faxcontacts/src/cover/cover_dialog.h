// The cover settings dialog (134): style, language, the four texts and the
// date of the cover page with a live, zoomable preview. OK makes them the
// settings of the run; the main window opens it modally, and Send creates it
// hidden only to have its preview write the cover file.
#pragma once

#include <string>
#include <vector>

#include "cover/cover_preview.h"
#include "windows/fax_dialog.h"
#include "windows/qv_controls.h"

inline constexpr int kCoverMinWidth = 840;
inline constexpr int kCoverMinHeight = 520;

class CCoverSetDlg : public CFaxDialog {
public:
    explicit CCoverSetDlg(HWND parent = nullptr);

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Places every control for a client area of cx x cy pixels, the right
    // column moving and the preview frame growing with what exceeds 840 x 495.
    void LayoutControls(int cx, int cy);
    // Fits the preview into its frame with the page's proportions.
    void PlacePreview(int cx, int cy);

    SIZE m_sizeMin{kCoverMinWidth, kCoverMinHeight};
    int m_bLoading = 0;
    int m_bRenderOnly = 0;
    RECT m_rcPreviewFrame{};
    std::vector<std::u16string> m_astrDateFormats;
    std::u16string m_strDateFormat;
    CPreviewStatic m_preview;
    CQvEdit m_editTo, m_editFrom, m_editSubject, m_editNote;

protected:
    int HelpContextFor(int controlId) const override;

private:
    void LoadCoverSettings();
    void UpdateCoverDate();
    void OnEditChange();
    void OnDateChange(NMHDR*, LRESULT* result);
    void OnSelChange();
    LRESULT OnSize(WPARAM, LPARAM lParam);
    LRESULT OnGetMinMaxInfo(WPARAM, LPARAM lParam);
    LRESULT OnLButtonDown(WPARAM, LPARAM lParam);
    LRESULT OnLButtonUp(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM lParam);
};

// Send's cover: the settings of the run drawn by a hidden cover dialog and
// written to `path`; false when the file could not be written.
bool RenderCoverWithDialog(const std::u16string& path);
