#include "model/known_paper.h"

#include <cstdlib>

#include "devmode/devmode_layout.h"
#include "model/locale_helpers.h"
#include "model/paper_table.h"
#include "platform/records.h"

using namespace devmode;

namespace {

constexpr DWORD kSizeFields = DM_PAPERWIDTH | DM_PAPERLENGTH;
// Sizes that differ by their rounding alone (an application's inches, our
// 600-dpi pixels) are one paper.
constexpr int kSameSizeTenths = 2;

struct TenthsSize {
    int width;
    int length;
};

TenthsSize TableSize(const PaperEntry& e) {
    return {PixelsToTenthsMm(e.portrait.width), PixelsToTenthsMm(e.portrait.height)};
}

bool SameSize(TenthsSize a, TenthsSize b) {
    return std::abs(a.width - b.width) <= kSameSizeTenths && std::abs(a.length - b.length) <= kSameSizeTenths;
}

// The table paper of that size, the one numbered `id` first; 0 for none.
int TablePaperOfSize(int id, TenthsSize size) {
    int found = 0;
    for (const PaperEntry& e : PaperTable()) {
        if (SameSize(TableSize(e), size)) {
            if (e.id == id) {
                return id;
            }
            if (found == 0) {
                found = e.id;
            }
        }
    }
    return found;
}

} // namespace

void MarkPaperSizeFields(Bytes publicPart) {
    DWORD fields = Get(publicPart, pub::dmFields) | DM_PAPERSIZE;
    if (Get(publicPart, pub::dmPaperSize) == DMPAPER_USER) {
        fields |= kSizeFields;
    } else {
        fields &= ~kSizeFields;
    }
    Set(publicPart, pub::dmFields, fields);
}

bool SetKnownPaper(Bytes publicPart, int id) {
    SHORT width = 0;
    SHORT length = 0;
    if (IsTablePaper(id)) {
        PaperRecord paper{};
        GetPaperDimensions({}, id, paper);
        width = PixelsToTenthsMm(paper.width);
        length = PixelsToTenthsMm(paper.height);
    } else if (!StoredCustomPaperTenths(id, width, length)) {
        return false;
    }
    Set(publicPart, pub::dmPaperSize, static_cast<std::int16_t>(id));
    Set(publicPart, pub::dmPaperWidth, width);
    Set(publicPart, pub::dmPaperLength, length);
    MarkPaperSizeFields(publicPart);
    return true;
}

void SetOwnPaperSize(Bytes publicPart, int width, int length) {
    Set(publicPart, pub::dmPaperSize, static_cast<std::int16_t>(DMPAPER_USER));
    Set(publicPart, pub::dmPaperWidth, cpaper::WidthIntoWindow(width));
    Set(publicPart, pub::dmPaperLength, cpaper::LengthIntoWindow(length));
    MarkPaperSizeFields(publicPart);
}

void TakeAskedPaper(Bytes target, ConstBytes asked) {
    const int id = Get(asked, pub::dmPaperSize);
    const TenthsSize size{Get(asked, pub::dmPaperWidth), Get(asked, pub::dmPaperLength)};
    const bool sizeSaid = (Get(asked, pub::dmFields) & kSizeFields) == kSizeFields || id == 0 || id == DMPAPER_USER;
    // A stored custom paper is the user's named size: its record says it,
    // whatever size a device mode made earlier carries.
    if (cpaper::IsCustomPaperId(id) && SetKnownPaper(target, id)) {
        return;
    }
    if (sizeSaid && size.width > 0 && size.length > 0) {
        if (const int paper = TablePaperOfSize(id, size); paper != 0) {
            SetKnownPaper(target, paper);
        } else {
            SetOwnPaperSize(target, size.width, size.length);
        }
        return;
    }
    if (IsTablePaper(id)) {
        SetKnownPaper(target, id);
        return;
    }
    SetKnownPaper(target, IsMetricLocale() != FALSE ? DMPAPER_A4 : DMPAPER_LETTER);
}
