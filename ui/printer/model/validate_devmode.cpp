#include "model/validate_devmode.h"

#include "devmode/devmode_layout.h"
#include "devmode/devmode_rules.h"
#include "model/default_devmode.h"

using namespace devmode;

namespace {

constexpr std::size_t kMaxFavoriteNameChars = 32;

// A path field with no terminator in it is longer than the field: emptied.
void EmptyIfUnterminated(Bytes p, WideTextField f) {
    if (TextLength(p, f) >= f.units) {
        Set(p, f, u"");
    }
}

} // namespace

HRESULT ValidatePrivateDevmode(Bytes p) {
    if (p.size() < kPrivateSize) {
        return E_PENDING;
    }
    p = p.first(kPrivateSize);
    for (const RangeRule& rule : PrivateRangeRules()) {
        ApplyRangeRule(p, rule);
    }
    Bytes w = Get(p, priv::WatermarkData);
    for (const RangeRule& rule : WatermarkRangeRules()) {
        ApplyRangeRule(w, rule);
    }
    Set(p, priv::ColorMode, 1);
    RepairPrintedLayout(p);

    TerminateText(w, wm::Name);
    TerminateText(w, wm::Text);
    TerminateText(w, wm::FontFace);
    TerminateText(w, wm::BitmapPath);
    TerminateText(p, priv::HeaderFontName);
    for (std::size_t i = 0; i < kCustomPaperCount; ++i) {
        Bytes entry = Get(p, priv::CustomPaperEntry(i));
        // At most 24 characters: the 25th is the terminator.
        Set(entry, I16Field{cpaper::Name.offset + cpaper::kMaxNameChars * 2}, 0);
    }
    TerminateText(p, priv::FavoriteName);
    if (TextLength(p, priv::FavoriteName) > kMaxFavoriteNameChars) {
        Set(p, priv::FavoriteName, DefaultFavoriteName());
    }
    EmptyIfUnterminated(p, priv::Monitor);
    EmptyIfUnterminated(p, priv::InputImage);
    Set(p, priv::Signature, kPrivSignature);
    return S_OK;
}
