// The small wrappers the pages keep their controls in. Each refers to one
// control of a dialog by id; Attach binds it to the live dialog each time the
// page opens, and the wrapper never owns the window. A missing control (null
// window) is tolerated by every operation.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/win_types.h"

inline constexpr int kControlTextChars = 260;

class CCtlWnd {
public:
    CCtlWnd() = default;
    virtual ~CCtlWnd() = default;
    CCtlWnd(const CCtlWnd&) = delete;
    CCtlWnd& operator=(const CCtlWnd&) = delete;

    // Stores id and dialog and looks the control up; returns its window.
    virtual HWND Attach(HWND dialog, int id);
    virtual void Enable(BOOL on);

    int Id() const { return id_; }
    HWND Window() const { return window_; }
    HWND Dialog() const { return dialog_; }

    // Combo box helpers.
    // Index of the first item whose item data equals `data`, else -1.
    int FindItemByData(LPARAM data) const;
    // -1 when nothing is selected, else the selected item's length with its text in `out`.
    int GetSelectedText(std::u16string& out) const;
    // The dropped list as wide as the widest item text plus 10 pixels.
    void FitDroppedWidth() const;

protected:
    int id_ = -1;
    HWND window_ = nullptr;
    HWND dialog_ = nullptr;
};

class CEditCtl : public CCtlWnd {
public:
    virtual int Validate() { return 0; }
    // At most 260 characters; returns the count.
    virtual int GetText(std::u16string& out) const;
    void SetText(LPCWSTR text) const;
    void SetMaxLength(int chars) { maxLength_ = chars; }
    int MaxLength() const { return maxLength_; }

protected:
    int maxLength_ = 0;
};

// A name field: trimmed, not empty, not longer than its maximum.
class CTextEdit : public CEditCtl {
public:
    int Validate() override;
    int GetText(std::u16string& out) const override;
};

// The limits of a number field, in the field's own unit.
struct NumberRange {
    virtual ~NumberRange() = default;
    float maximum = 0;
    float minimum = 0;
};

// A number field: its range, decimals, length and the last text that was
// accepted while typing.
class CNumberEdit : public CCtlWnd {
public:
    // 1 accepted, -1 refused (focus left in the control).
    virtual int Validate() { return 1; }

    void SetRange(const NumberRange& range) { range_ = range; }
    const NumberRange& Range() const { return range_; }
    void SetDecimals(int decimals) { decimals_ = decimals; }
    int Decimals() const { return decimals_; }
    void SetMaxLength(int chars) { maxLength_ = chars; }
    int MaxLength() const { return maxLength_; }
    void AllowNegatives(bool allow) { negatives_ = allow; }
    bool NegativesAllowed() const { return negatives_; }
    const std::u16string& LastAccepted() const { return lastAccepted_; }
    void SetLastAccepted(std::u16string text) { lastAccepted_ = std::move(text); }

    void SetInt(int value) const;
    // 1 with the integer of `text`, or -1.
    int GetInt(std::u16string_view text, int& out) const;
    // The value with exactly `decimals` digits, with the language's decimal comma.
    void SetFloat(double value) const;
    // 1 with the control's value, or -1 with the focus in the control.
    int GetFloat(float& out) const;
    // The live checks of EN_CHANGE: 1 when the text is acceptable, else -1.
    int CheckIntTyping();
    int CheckFloatTyping();

protected:
    std::u16string ReadText() const; // at most 260 characters
    void Show(std::u16string_view text) const;
    void FocusAndSelectAll() const;
    // The typed text, trimmed; false when there is none or it is longer than
    // the maximum (then the last accepted text, or the undo, returns).
    bool ReadTyped(std::u16string& typed) const;

    NumberRange range_;
    int decimals_ = 0;
    int maxLength_ = 0;
    std::u16string lastAccepted_;
    bool negatives_ = false;
};

class CFloatEdit : public CNumberEdit {
public:
    int Validate() override;
};

class CIntEdit : public CNumberEdit {
public:
    int Validate() override;
};

// The up-down arrows of a number field. Only its two kinds exist, so a spin
// cannot be asked to step without knowing how.
class CSpinCtl : public CCtlWnd {
public:
    HWND Attach(HWND dialog, int id) override;
    virtual void BindEdit(CNumberEdit* edit) = 0;
    // True when it changed the bound edit.
    virtual bool Step(bool up) = 0;
    CNumberEdit* BoundEdit() const { return edit_; }

protected:
    CNumberEdit* edit_ = nullptr; // not owned
};

class CFloatSpin : public CSpinCtl {
public:
    void BindEdit(CNumberEdit* edit) override;
    bool Step(bool up) override;
    float StepSize() const { return step_; }

private:
    float step_ = 1.0f;
};

class CIntSpin : public CSpinCtl {
public:
    void BindEdit(CNumberEdit* edit) override;
    bool Step(bool up) override;
    int StepSize() const { return step_; }

private:
    int step_ = 1;
};

// Controls enabled and disabled together; the group's own window is not touched.
class CCtlGroup : public CCtlWnd {
public:
    void Enable(BOOL on) override;
    void AddDependent(CCtlWnd* control);
    const std::vector<CCtlWnd*>& Dependents() const { return dependents_; }

protected:
    std::vector<CCtlWnd*> dependents_; // not owned
};

// A check box or radio button whose dependents follow its check.
class CRadioCtl : public CCtlWnd {
public:
    void Enable(BOOL on) override;
    void AddDependent(CCtlWnd* control);
    void SetCheck(BOOL on);
    // Checks this button when `id` is its own (an unmatched one keeps its
    // check) and enables its dependents exactly then; returns whether it matched.
    bool Select(int id);

private:
    std::vector<CCtlWnd*> dependents_; // not owned
};

// Radio buttons of which one is checked; its dependents are its buttons.
class CRadioGroup : public CCtlGroup {
public:
    void Select(int id);
};

// A row of the combo tables the pages fill from string ids.
struct ComboIdRow {
    int stringId;
    int unused;
    int itemData;
};
// Refills combo 1046 of the dialog with the texts of `rows` from `library`
// and their item data, then selects item 0.
void FillComboFromIds(HWND dialog, HINSTANCE library, std::span<const ComboIdRow> rows);
