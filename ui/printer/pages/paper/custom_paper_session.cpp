#include "pages/paper/custom_paper_session.h"

#include "cfgfile/settings_store.h"
#include "model/public_values.h"
#include "pages/framework/field_text.h"
#include "pages/paper/paper_rules.h"
#include "platform/records.h"

namespace {

constexpr int kDpi = 600;

// The part of a fixed paper's text before its bracketed size.
std::u16string FixedPaperName(std::u16string_view text) { return page_text::Trim(text.substr(0, text.find(u'('))); }

} // namespace

NameAction ClassifyTypedName(std::u16string_view text, std::u16string_view untitled, bool valid,
                             const std::vector<std::u16string>& fixedNames) {
    const std::u16string name = page_text::Trim(text);
    if (name.empty()) {
        return NameAction::DisableSaveAndDelete;
    }
    if (text == untitled) {
        return NameAction::DisableSave;
    }
    if (!valid) {
        return NameAction::Repair;
    }
    for (const std::u16string& fixed : fixedNames) {
        if (name == FixedPaperName(fixed)) {
            return NameAction::DisableSaveAndDelete;
        }
    }
    return NameAction::AllowSave;
}

bool CustomPaperSession::Open(SettingsAccess* settings, std::u16string untitled, bool metric) {
    if (!printprops::PrepareSettingsFile()) {
        return false;
    }
    settings_ = settings;
    untitled_ = std::move(untitled);
    metric_ = metric;
    GetPublicValue(settings_, DM_PAPERWIDTH, &openingWidth_);
    GetPublicValue(settings_, DM_PAPERLENGTH, &openingLength_);
    GetPublicValue(settings_, DM_PAPERSIZE, &openingPaper_);
    deleted_ = false;
    unnamedSize_ = false;
    unit_ = metric_ ? PaperUnit::Millimetres : PaperUnit::Inches;
    if (openingPaper_ >= devmode::cpaper::kFirstPaperId) {
        // A custom id no stored paper has keeps the locale's unit.
        if (std::optional<CustomPaper> inForce = FindStoredCustomPaper(openingPaper_)) {
            unit_ = UnitOfCode(inForce->unit);
        }
    }
    LoadWorking();
    return true;
}

short CustomPaperSession::PaperInForce() const {
    short paper = 0;
    GetPublicValue(settings_, DM_PAPERSIZE, &paper);
    return paper;
}

void CustomPaperSession::LoadWorking() {
    if (std::optional<CustomPaper> inForce = FindStoredCustomPaper(PaperInForce())) {
        Show(*inForce);
        return;
    }
    const std::vector<StoredCustomPaper> papers = Papers();
    if (!papers.empty()) {
        Show(papers.front().paper);
        return;
    }
    working_ = DefaultCustomPaper(untitled_, FirstFreeCustomPaperId(papers), unit_);
}

void CustomPaperSession::Show(const CustomPaper& paper) {
    working_ = paper;
    unnamedSize_ = false;
    unit_ = UnitOfCode(paper.unit);
}

void CustomPaperSession::Apply(const CustomPaper& paper) {
    SetPublicValue(settings_, DM_PAPERSIZE, static_cast<SHORT>(paper.id));
    SetPublicValue(settings_, DM_PAPERWIDTH, PaperWidthTenths(paper));
    SetPublicValue(settings_, DM_PAPERLENGTH, PaperLengthTenths(paper));
}

void CustomPaperSession::Defaults(bool metric) {
    unit_ = metric ? PaperUnit::Millimetres : PaperUnit::Inches;
    working_ = LargestCustomPaper(untitled_, FirstFreeCustomPaperId(Papers()), unit_);
    unnamedSize_ = true;
}

bool CustomPaperSession::WidthDiffers(double value) const {
    return !IsSameSize({kDpi, unit_, value, 1}, {kDpi, PaperUnit::Pixels, working_.widthF, 1});
}

bool CustomPaperSession::LengthDiffers(double value) const {
    return !IsSameSize({kDpi, unit_, value, 1}, {kDpi, PaperUnit::Pixels, working_.lengthF, 1});
}

void CustomPaperSession::TakeSize(double width, double length) {
    working_ = MakeCustomPaper(FieldValueToPixels(width, unit_), FieldValueToPixels(length, unit_), working_.name,
                               working_.id, unit_);
    unnamedSize_ = true;
}

bool CustomPaperSession::Pick(int paperId) {
    std::optional<CustomPaper> paper = FindStoredCustomPaper(paperId);
    if (!paper) {
        return false;
    }
    Show(*paper);
    Apply(*paper);
    return true;
}

SaveOutcome CustomPaperSession::Save(std::u16string_view typed, const std::function<bool()>& replace) {
    const std::u16string name = page_text::Trim(typed.substr(0, 255));
    if (name.empty()) {
        return SaveOutcome::NoName;
    }
    if (name.size() > devmode::cpaper::kMaxNameChars) {
        return SaveOutcome::NameTooLong;
    }
    printprops::CCustomPaperStore store;
    if (store.GetCount() >= store.GetMaxCount()) {
        return SaveOutcome::StoreFull;
    }
    int id = -1;
    if (std::optional<CustomPaper> existing = LoadStoredCustomPaper(name)) {
        if (!replace || !replace()) {
            return SaveOutcome::Declined;
        }
        id = existing->id;
    } else {
        id = FirstFreeCustomPaperId(Papers());
    }
    if (!devmode::cpaper::IsCustomPaperId(id)) {
        return SaveOutcome::StoreFull;
    }
    CustomPaper paper = working_;
    paper.id = id;
    paper.unit = static_cast<std::int32_t>(unit_);
    paper.name = name;
    const CustomPaperRecord record = EncodeCustomPaper(paper);
    if (!store.Save(name.c_str(), record.data(), printprops::kCustomPaperRecordSize)) {
        return SaveOutcome::StoreFailed;
    }
    Show(paper);
    Apply(paper);
    return SaveOutcome::Saved;
}

DeleteOutcome CustomPaperSession::Delete(std::u16string_view typed) {
    const std::u16string name = page_text::Trim(typed);
    if (name.empty()) {
        return DeleteOutcome::NoName;
    }
    const std::optional<CustomPaper> doomed = LoadStoredCustomPaper(name);
    if (!printprops::CCustomPaperStore().Delete(name.c_str())) {
        return DeleteOutcome::NotDeleted;
    }
    // Only the paper that was in force at opening makes Cancel fall back.
    if (doomed && doomed->id == openingPaper_) {
        deleted_ = true;
    }
    const std::vector<StoredCustomPaper> papers = Papers();
    if (!papers.empty()) {
        Show(papers.front().paper);
        Apply(papers.front().paper);
    } else {
        SetPublicValue(settings_, DM_PAPERSIZE, static_cast<SHORT>(LocaleDefaultPaper(metric_)));
        working_ = DefaultCustomPaper(untitled_, FirstFreeCustomPaperId(papers), unit_);
        unnamedSize_ = false;
    }
    return DeleteOutcome::Deleted;
}

void CustomPaperSession::Cancel() {
    if (!deleted_) {
        SetPublicValue(settings_, DM_PAPERWIDTH, openingWidth_);
        SetPublicValue(settings_, DM_PAPERLENGTH, openingLength_);
        SetPublicValue(settings_, DM_PAPERSIZE, openingPaper_);
        return;
    }
    SetPublicValue(settings_, DM_PAPERSIZE, static_cast<SHORT>(unit_ == PaperUnit::Millimetres ? kPaperA4 : kPaperLetter));
}
