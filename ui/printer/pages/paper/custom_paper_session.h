// What the custom paper dialog does to the store and the working device mode,
// without its controls: the paper in force when it opened, the unit, the
// size being edited, saving, picking, deleting and Cancel.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/private_field_table.h"
#include "pages/paper/custom_paper_store.h"

enum class SaveOutcome {
    Saved,
    NoName,      // empty after trimming: the name field gets the focus
    NameTooLong, // more than 24 characters
    StoreFull,   // 16 papers stored: warning 5008
    Declined,    // the user kept the paper of that name (question 5010)
    StoreFailed,
};

enum class DeleteOutcome {
    Deleted,
    NoName,
    NotDeleted, // no paper of that name, or the store failed
};

// What typing in the name field allows.
enum class NameAction {
    DisableSaveAndDelete, // blank, or a fixed paper's name
    DisableSave,          // the untitled name
    Repair,               // forbidden characters: strip them, nothing else
    AllowSave,            // Save on, Delete off
};

// The rule for a typed name. `valid` tells whether it has no forbidden
// character; `fixedNames` are the texts of the 28 fixed papers, each compared
// up to its first "(".
NameAction ClassifyTypedName(std::u16string_view text, std::u16string_view untitled, bool valid,
                             const std::vector<std::u16string>& fixedNames);

class CustomPaperSession {
public:
    // Remembers the paper in force, chooses the unit and loads the working
    // paper. False when the settings file cannot be prepared.
    bool Open(SettingsAccess* settings, std::u16string untitled, bool metric);

    PaperUnit unit() const { return unit_; }
    const CustomPaper& working() const { return working_; }
    bool deleted() const { return deleted_; }
    // A size was typed (or the defaults taken) and has no name yet: it is
    // neither stored nor in force.
    bool unnamedSize() const { return unnamedSize_; }

    // The stored papers, in store order.
    std::vector<StoredCustomPaper> Papers() const { return ReadStoredCustomPapers(); }

    // The unit the fields work in; the size itself stays.
    void SwitchUnit(PaperUnit unit) { unit_ = UnitOfCode(static_cast<std::int32_t>(unit)); }
    // The locale's unit and its largest size under the untitled name.
    void Defaults(bool metric);
    // Whether a value typed in a field differs from the working size.
    bool WidthDiffers(double value) const;
    bool LengthDiffers(double value) const;
    // The working size from the two fields' values, in the dialog's unit.
    void TakeSize(double width, double length);

    // Makes the stored paper of that id the working one and the paper in force.
    bool Pick(int paperId);
    // Stores the working size under the name (trimmed); `replace` asks
    // whether a paper of that name may be replaced.
    SaveOutcome Save(std::u16string_view name, const std::function<bool()>& replace);
    // Deletes the paper of that name (trimmed); the first remaining paper, or
    // the locale's standard paper, comes into force.
    DeleteOutcome Delete(std::u16string_view name);
    // Puts back the paper in force at opening, or the unit's standard paper
    // when that custom paper was deleted.
    void Cancel();

private:
    void Show(const CustomPaper& paper);
    void Apply(const CustomPaper& paper);
    // The stored paper in force, else the first stored one, else a new one.
    void LoadWorking();
    short PaperInForce() const;

    SettingsAccess* settings_ = nullptr;
    std::u16string untitled_;
    bool metric_ = true;
    PaperUnit unit_ = PaperUnit::Millimetres;
    CustomPaper working_;
    short openingWidth_ = 0;
    short openingLength_ = 0;
    short openingPaper_ = 0;
    bool deleted_ = false;
    bool unnamedSize_ = false;
};
