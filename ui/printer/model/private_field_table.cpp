/*
 * Maps private setting names to byte ranges of the device mode's private part. A constant slot
 * table, checked at compile time, is copied into each SettingsAccess by BuildPrivateFieldTable.
 * That must run before GetPrivateValue or SetPrivateValue, because both search the context's copy,
 * not the constant. Every access goes through CheckAccess, which matches the name, demands the
 * exact field size and checks that the range lies inside the private part before any bytes are
 * copied.
 */
#include "model/private_field_table.h"

#include <cstring>

#include "devmode/devmode_layout.h"

using namespace devmode;

namespace {

// The name is held in the slot, not pointed to: a table without pointers
// needs no relocation when the library loads and stays in its read-only pages.
struct Slot {
    // Zero-filled past the name, so there is always a terminator within the array.
    char name[kPrivateFieldNameSize];
    std::size_t size;
    std::size_t offset;
};

// Accepts at most kPrivateFieldNameSize - 1 characters. "AdjustPrintPosition" has 19 characters
// and just fits; a 20-character name reaches the throw. Because kSlots is constexpr, that throw
// makes the build fail rather than raising at run time.
constexpr Slot Named(const char* n, std::size_t size, std::size_t offset) {
    Slot slot{};
    std::size_t i = 0;
    for (; n[i] != '\0'; ++i) {
        if (i + 1 >= kPrivateFieldNameSize) {
            throw "slot name too long"; // stops the table's constant evaluation
        }
        slot.name[i] = n[i];
    }
    slot.size = size;
    slot.offset = offset;
    return slot;
}

// Each overload takes the slot size from the field's type: 2 bytes for 16-bit fields, 4 for 32-bit
// ones, and the field's own size for arrays, text and blocks.
constexpr Slot S(const char* n, I16Field f) {
    return Named(n, 2, f.offset);
}
constexpr Slot S(const char* n, I32Field f) {
    return Named(n, 4, f.offset);
}
constexpr Slot S(const char* n, U32Field f) {
    return Named(n, 4, f.offset);
}
constexpr Slot S(const char* n, I16ArrayField f) {
    return Named(n, f.size(), f.offset);
}
constexpr Slot S(const char* n, WideTextField f) {
    return Named(n, f.size(), f.offset);
}
constexpr Slot S(const char* n, BlockField f) {
    return Named(n, f.size, f.offset);
}
// An unused slot has an empty name, size 0 and offset 0.
constexpr Slot kEmpty{};

using namespace priv;
// The slot order is what the pages and saved tables expect.
constexpr Slot kSlots[kPrivateFieldSlots] = {
    S("OutputSize", OutputSize),          S("ScaleFlag", ScaleFlag),
    S("ScaleRadio", ScaleRadio),          kEmpty,
    S("FeedOrient", FeedOrient),          S("PosterPrint", PosterPrint),
    S("MultipleUp", MultipleUp),          S("PageOrder", PageOrder),
    S("PageBorder", PageBorder),          S("MixedOrient", MixedOrient),
    S("PosterType", PosterType),          S("CropMarks", CropMarks),
    S("BookletPrint", BookletPrint),      S("BookletBinding", BookletBinding),
    S("BookletSubsets", BookletSubsets),  S("BookletSheets", BookletSheets),
    S("BookletGutter", BookletGutter),    S("BookletAutoFit", BookletAutoFit),
    S("BoookletMargins", BoookletMargins), S("Rotate", Rotate),
    S("ImageShift", ImageShift),          S("MarginsAutoFit", MarginsAutoFit),
    S("Side", Side),                      S("PrintPosition", PrintPosition),
    S("AdjustPrintPosition", AdjustPrintPosition), S("LeftRight", LeftRight),
    S("UpDown", UpDown),                  kEmpty,
    kEmpty,                               S("FavoriteName", FavoriteName),
    S("FavoriteIndex", FavoriteIndex),    S("FirstPageOnly", FirstPageOnly),
    S("WatermarkData", WatermarkData),    S("OverlayFlag", OverlayFlag),
    S("OverlayFileName", OverlayFileName), S("HeaderBold", HeaderBold),
    S("HeaderItalic", HeaderItalic),      S("HeaderFontSize", HeaderFontSize),
    S("HeaderFontName", HeaderFontName),  S("PrintItems", PrintItems),
    S("CustomPaperSize", CustomPaperSize), S("SourceTray", SourceTray),
    S("ManualDuplex", ManualDuplex),      kEmpty,
    kEmpty,                               S("DuplexIndex", DuplexIndex),
    S("HeaderColor", HeaderColor),        S("HeaderColorIndex", HeaderColorIndex),
    S("Side2", Side2),                    S("TonerSavingMode", TonerSavingMode),
    S("ScreenType", ScreenType),          S("Duplex", Duplex),
    S("ColorMode", ColorMode),            kEmpty,
    S("ImageAdjustMode", ImageAdjustMode), S("ImageType", ImageType),
    S("ApplyElements", ApplyElements),    S("DocumentElement", DocumentElement),
    S("Brightness", Brightness),          S("Constrast", Constrast),
    S("AdjustBalance", AdjustBalance),    S("TargetColor", TargetColor),
    S("Highlights", Highlights),          S("Midtones", Midtones),
    S("Shadows", Shadows),                S("Profile", Profile),
    S("ColorTemperature", ColorTemperature), S("GammaCorrection", GammaCorrection),
    S("Monitor", Monitor),                S("InputImage", InputImage),
    S("Saturation", Saturation),          S("ImageInputIndex", ImageInputIndex),
    S("Mismatch", Mismatch),              S("Rotate180", Rotate180),
    S("Mirror", Mirror),                  S("Thickness", Thickness),
    S("Negative", Negative),
};

// Sentinel telling FindSlot to compare whole names with strcmp instead of a bounded strncmp.
constexpr std::size_t kWholeName = static_cast<std::size_t>(-1);

// Returns the first slot whose name matches. An empty name matches the first unused slot, whose
// size of 0 then lets the access succeed without copying.
const PRIVFIELD* FindSlot(const PrivateFieldTable& table, const char* name, std::size_t maxChars) {
    for (const PRIVFIELD& slot : table) {
        int order = maxChars == kWholeName ? std::strcmp(slot.name, name) : std::strncmp(slot.name, name, maxChars);
        if (order == 0) {
            return &slot;
        }
    }
    return nullptr;
}

// The slot's field must lie inside the private part we were given.
bool FieldFits(const PRIVFIELD& slot, std::size_t privSize) {
    // Written so that offset + size is never computed and cannot overflow. For example, offset 10
    // and size 4 fit a 14-byte part, since 4 <= 14 - 10.
    return slot.offset <= privSize && slot.size <= privSize - slot.offset;
}

// Checks a read or write of `size` bytes of the named field. S_OK with
// `field` set: copy at its offset; S_OK with it null: nothing to copy.
HRESULT CheckAccess(const SettingsAccess& ctx, const char* name, std::size_t maxChars, const void* buffer,
                    std::size_t size, const PRIVFIELD*& field) {
    field = nullptr;
    if (name == nullptr) {
        return E_INVALIDARG;
    }
    const PRIVFIELD* slot = FindSlot(ctx.table, name, maxChars);
    if (slot == nullptr) {
        return E_INVALIDARG;
    }
    // The size check comes before the buffer check, so a wrong size is reported even with a null
    // buffer.
    if (size != slot->size) {
        return STRSAFE_E_INSUFFICIENT_BUFFER;
    }
    // Only zero-sized slots get here, since size equals the slot's size; they succeed without a
    // buffer.
    if (size == 0) {
        return S_OK;
    }
    // A field lying past the end of a short or empty private part fails here rather than being
    // copied.
    if (buffer == nullptr || !FieldFits(*slot, ctx.privatePart.size())) {
        return E_FAIL;
    }
    field = slot;
    return S_OK;
}

} // namespace

// Must run before any Get or Set on this context; until then its table is whatever the context
// held.
void BuildPrivateFieldTable(SettingsAccess& ctx) {
    for (std::size_t i = 0; i < kPrivateFieldSlots; ++i) {
        PRIVFIELD& slot = ctx.table[i];
        // Zero-terminated and zero-filled in the table already.
        static_assert(sizeof slot.name == sizeof kSlots[i].name);
        // Copies the full 20 bytes, so the terminator and zero fill carry over.
        std::memcpy(slot.name, kSlots[i].name, sizeof slot.name);
        slot.size = static_cast<DWORD>(kSlots[i].size);
        slot.offset = static_cast<DWORD>(kSlots[i].offset);
    }
}

HRESULT GetPrivateValue(const SettingsAccess* ctx, const char* name, void* buffer, std::size_t size) {
    if (ctx == nullptr) {
        return E_PENDING;
    }
    // Whole names: a longer name never matches a slot.
    const PRIVFIELD* slot = nullptr;
    HRESULT hr = CheckAccess(*ctx, name, kWholeName, buffer, size, slot);
    if (slot != nullptr) {
        // Copies only when CheckAccess gave a slot, so on any error the buffer is left unchanged.
        std::memcpy(buffer, ctx->privatePart.data() + slot->offset, size);
    }
    return hr;
}

HRESULT SetPrivateValue(SettingsAccess* ctx, const char* name, const void* buffer, std::size_t size) {
    if (ctx == nullptr) {
        return E_PENDING;
    }
    // An empty private part is refused before the name is even looked up.
    if (ctx->privatePart.empty()) {
        return E_FAIL;
    }
    const PRIVFIELD* slot = nullptr;
    // Bounding the comparison at 20 characters means no more than 20 characters of the caller's
    // name are read. Since slot names end within those 20, a match still requires the whole name.
    HRESULT hr = CheckAccess(*ctx, name, kPrivateFieldNameSize, buffer, size, slot);
    if (slot != nullptr) {
        std::memcpy(ctx->privatePart.data() + slot->offset, buffer, size);
    }
    return hr;
}
