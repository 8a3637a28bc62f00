/*
 * Keeps the paper and resolution lists read from the configuration file and answers lookups by
 * position. AddPaper stores each paper's size as read and derives its millimetre and inch sizes.
 * LoadPaperNames later swaps in localised names for the papers in the table below. The getters
 * return nothing for any position outside the list.
 */
#include "paper_value.h"

#include <algorithm>

#include "fax_trace.h"
#include "faxcomn/fax_resource_ids.h"
#include "platform/resources.h"
#include "plugin_instance.h"

namespace {

struct PaperNameId {
    LONG paperNum;
    UINT stringId;
};
// Papers without an entry here keep the name given to AddPaper.
constexpr PaperNameId kPaperNameIds[] = {
    {DMPAPER_A4, IDS_FAX_PAPER_A4},
    {DMPAPER_LETTER, IDS_FAX_PAPER_LETTER},
    {DMPAPER_LEGAL, IDS_FAX_PAPER_LEGAL},
};

bool InList(std::size_t count, int index) { return index >= 0 && static_cast<std::size_t>(index) < count; }

} // namespace

LONG TenthsOfMm(float mm) { return static_cast<LONG>(mm * 10.0f + 0.5f); }

BOOL CPaperValue::AddPaper(std::u16string_view name, LONG width, LONG height, LONG unit, LONG paperNum) {
    CPaperInfo paper;
    // The record's name is zero-filled, so copying at most 255 characters always leaves a
    // terminator; a 300-character name keeps its first 255.
    std::size_t kept = std::min(name.size(), kPaperNameChars - 1);
    std::copy_n(name.begin(), kept, paper.name);
    paper.paperNum = paperNum;
    paper.unit = unit;
    paper.width = width;
    paper.height = height;
    // An A4 width of 4960 units gives 4960 x 25.4 / 600 = 209.97 mm, which GetPaperWidth reports
    // as 2100 tenths.
    paper.widthMM = static_cast<float>(width) * kMmPerInch / kSizeUnitsPerInch;
    paper.heightMM = static_cast<float>(height) * kMmPerInch / kSizeUnitsPerInch;
    paper.widthInch = static_cast<float>(width) / kSizeUnitsPerInch;
    paper.heightInch = static_cast<float>(height) / kSizeUnitsPerInch;
    papers_.push_back(paper);
    return TRUE;
}

BOOL CPaperValue::LoadPaperNames(HMODULE module) {
    for (CPaperInfo& paper : papers_) {
        auto id = std::find_if(std::begin(kPaperNameIds), std::end(kPaperNameIds),
                               [&](const PaperNameId& p) { return p.paperNum == paper.paperNum; });
        if (id == std::end(kPaperNameIds))
            continue;
        // A zero return means `module` gave no text for the id; the same id is then read from the
        // plug-in's own module.
        if (LoadStringW(module, id->stringId, paper.name, static_cast<int>(kPaperNameChars)) == 0) {
            FAX_WARNING(kPaperValueSource, u"LoadString for %s failed! will use default", paper.name);
            LoadStringW(FaxPropsInstance(), id->stringId, paper.name, static_cast<int>(kPaperNameChars));
        }
    }
    return TRUE;
}

const CPaperInfo* CPaperValue::GetAt(int index) const {
    // The returned pointer points into the vector, so a later AddPaper or CopyFrom can leave it
    // dangling.
    return InList(papers_.size(), index) ? &papers_[static_cast<std::size_t>(index)] : nullptr;
}

std::optional<LONG> CPaperValue::GetPaperNum(int index) const {
    const CPaperInfo* paper = GetAt(index);
    return paper ? std::optional<LONG>(paper->paperNum) : std::nullopt;
}

std::optional<LONG> CPaperValue::GetPaperWidth(int index) const {
    const CPaperInfo* paper = GetAt(index);
    return paper ? std::optional<LONG>(TenthsOfMm(paper->widthMM)) : std::nullopt;
}

std::optional<LONG> CPaperValue::GetPaperLength(int index) const {
    const CPaperInfo* paper = GetAt(index);
    return paper ? std::optional<LONG>(TenthsOfMm(paper->heightMM)) : std::nullopt;
}

std::optional<SIZE> CResolutionValue::GetAt(int index) const {
    if (!InList(resolutions_.size(), index))
        return std::nullopt;
    return resolutions_[static_cast<std::size_t>(index)];
}

std::vector<UINT> CResolutionValue::DisplayStringIds() const {
    std::vector<UINT> ids;
    UINT id = 0;
    for (const SIZE& resolution : resolutions_) {
        // Only the low 16 bits of the vertical resolution are compared: a cy of 65736 is taken as
        // 200.
        switch (static_cast<SHORT>(resolution.cy)) {
        case 100:
            id = IDS_FAX_RES_STANDARD;
            break;
        case 200:
            id = IDS_FAX_RES_FINE;
            break;
        case 400:
            id = IDS_FAX_RES_SUPERFINE;
            break;
        case 300:
            id = IDS_FAX_RES_PHOTO;
            break;
        default:
            FAX_ERROR(kPrinterFeaturesSource, u"Init Resolution error value:%d", static_cast<int>(resolution.cy));
            break;
        }
        ids.push_back(id);
    }
    return ids;
}
