#include "model/known_paper.h"

#include <cstdlib>
#include <optional>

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

// The size of a paper of the table, as the device mode says it.
TenthsSize TablePaperSize(int id) {
    PaperRecord paper{};
    GetPaperDimensions({}, id, paper);
    return {PixelsToTenthsMm(paper.width), PixelsToTenthsMm(paper.height)};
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

int LocalePaper() { return IsMetricLocale() != FALSE ? DMPAPER_A4 : DMPAPER_LETTER; }

// The size a device mode asks for, when it asks for one. Paper 0 and
// DMPAPER_USER say that a width and length follow, both needed; otherwise
// dmPaperWidth and dmPaperLength, each named in dmFields alone or together,
// override their side of the paper number's size (an unlisted number's is
// the locale paper's), as Windows documents them.
std::optional<TenthsSize> AskedSize(ConstBytes asked) {
    const int id = Get(asked, pub::dmPaperSize);
    const TenthsSize given{Get(asked, pub::dmPaperWidth), Get(asked, pub::dmPaperLength)};
    if (id == 0 || id == DMPAPER_USER) {
        return given.width > 0 && given.length > 0 ? std::optional(given) : std::nullopt;
    }
    const DWORD fields = Get(asked, pub::dmFields);
    const bool width = (fields & DM_PAPERWIDTH) != 0 && given.width > 0;
    const bool length = (fields & DM_PAPERLENGTH) != 0 && given.length > 0;
    if (!width && !length) {
        return std::nullopt;
    }
    const TenthsSize numbered = TablePaperSize(IsTablePaper(id) ? id : LocalePaper());
    return TenthsSize{width ? given.width : numbered.width, length ? given.length : numbered.length};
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
        const TenthsSize size = TablePaperSize(id);
        width = static_cast<SHORT>(size.width);
        length = static_cast<SHORT>(size.length);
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
    // A stored custom paper is the user's named size: its record says it,
    // whatever size a device mode made earlier carries.
    if (cpaper::IsCustomPaperId(id) && SetKnownPaper(target, id)) {
        return;
    }
    if (const std::optional<TenthsSize> size = AskedSize(asked)) {
        // A page wider than long is its paper turned: the device mode says
        // the paper upright and the orientation turns it, as Windows reads
        // dmPaperWidth and dmPaperLength.
        const bool turned = size->width > size->length;
        const TenthsSize upright = turned ? TenthsSize{size->length, size->width} : *size;
        if (const int paper = TablePaperOfSize(id, upright); paper != 0) {
            SetKnownPaper(target, paper);
        } else {
            SetOwnPaperSize(target, upright.width, upright.length);
        }
        if (turned) {
            Set(target, pub::dmOrientation, static_cast<std::int16_t>(DMORIENT_LANDSCAPE));
        }
        return;
    }
    SetKnownPaper(target, IsTablePaper(id) ? id : LocalePaper());
}
