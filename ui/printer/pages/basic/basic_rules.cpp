#include "pages/basic/basic_rules.h"

#include <cstdlib>

#include "devmode/devmode_layout.h"
#include "devmode/devmode_rules.h"
#include "model/public_values.h"
#include "model/res_string.h"
#include "platform/records.h"
#include "platform/text.h"
#include "model/paper_table.h"
#include "pages/framework/setting_values.h"
#include "pages/layout/layout_rules.h"
#include "pages/paper/custom_paper_store.h"
#include "pages/paper/paper_rules.h"
#include "resources/printprops_ids.h"

namespace printprops {
namespace {

using namespace devmode;

constexpr UINT kMediaTipText = 5031;
constexpr UINT kPosterTipText = 5049;
constexpr UINT kReverseTipText = 5040;
constexpr UINT kDuplexTipText = 5039;
constexpr SHORT kSourceAuto = 7;

// Reverse order lives in the private part but has no slot of its own: it is
// reached through its public pseudo-bit.
bool IsReversed(const SettingsAccess& settings) {
    return Get(ConstBytes(settings.privatePart), priv::Opposite) != 0;
}

DWORD MediaType(const SettingsAccess& settings) { return Get(ConstBytes(settings.publicPart), pub::dmMediaType); }


} // namespace

bool IsManualDuplex(const SettingsAccess& settings) {
    return Get(ConstBytes(settings.publicPart), pub::dmDuplex) == kManualDuplex ||
           PrivateShort(settings, "Duplex") == kManualDuplex;
}

SHORT ShownDuplex(const SettingsAccess& settings) {
    return IsManualDuplex(settings) ? kManualDuplex : Get(ConstBytes(settings.publicPart), pub::dmDuplex);
}

void TurnDuplexOff(SettingsAccess& settings) {
    SetPublicValue(&settings, DM_DUPLEX, DMDUP_SIMPLEX);
    SetPrivateShort(settings, "Duplex", DMDUP_SIMPLEX);
}

int DuplexPreviewBitmap(int duplex, int orientation) {
    if (orientation == DMORIENT_PORTRAIT)
        return duplex == DMDUP_SIMPLEX ? 631 : duplex == DMDUP_VERTICAL ? 902 : 905;
    return duplex == DMDUP_SIMPLEX ? 1056 : duplex == DMDUP_VERTICAL ? 1058 : 1057;
}

int CollatePicture(int collate, int opposite) {
    if (collate == 1 && opposite == 1)
        return 5008;
    if (collate == 0 && opposite == 1)
        return 5021;
    if (collate == 0 && opposite == 0)
        return 425;
    return 426;
}

bool IsDuplexAvailable(const SettingsAccess& settings) {
    return MediaType(settings) == 1 && !IsReversed(settings) && PrivateShort(settings, "MultipleUp") != kPoster &&
           !devmode::IsOneSidedPaper(Get(ConstBytes(settings.publicPart), pub::dmPaperSize));
}

// "<paper> cannot be printed on both sides." for a paper printed on one
// side only, named as the paper list names it; empty for any other paper.
std::u16string OneSidedPaperTip(HINSTANCE library, int paper) {
    if (!devmode::IsOneSidedPaper(paper))
        return {};
    std::u16string name;
    for (const PaperEntry& entry : PaperTable()) {
        if (entry.id == paper)
            name = LoadResText(library, entry.nameId, kTipChars);
    }
    if (std::optional<CustomPaper> custom = FindStoredCustomPaper(paper))
        name = custom->name;
    return name + LoadResText(library, IDS_MEDIA_WARNING_1, kTipChars);
}

std::u16string MediaTipText(HINSTANCE library, const SettingsAccess& settings) {
    std::u16string text;
    if (MediaType(settings) != 1)
        text = LoadResText(library, kMediaTipText, kTipChars);
    if (std::u16string paper = OneSidedPaperTip(library, Get(ConstBytes(settings.publicPart), pub::dmPaperSize));
        !paper.empty()) {
        if (!text.empty())
            text += LoadResText(library, IDS_TIP_AND, kTipChars);
        text += paper;
    }
    if (PrivateShort(settings, "MultipleUp") == kPoster)
        AppendTipPart(text, library, kPosterTipText);
    if (IsReversed(settings))
        AppendTipPart(text, library, kReverseTipText);
    return text.substr(0, kTipChars - 1);
}

std::u16string DuplexTipText(HINSTANCE library, const SettingsAccess& settings) {
    if (ShownDuplex(settings) == DMDUP_SIMPLEX)
        return {};
    return LoadResText(library, kDuplexTipText, kTipChars);
}

DuplexChoice ChooseDuplex(SettingsAccess& settings, int control, bool ticked) {
    DuplexChoice choice;
    const SHORT duplex = PublicValue(settings, DM_DUPLEX, DMDUP_SIMPLEX);
    const SHORT orientation = PublicValue(settings, DM_ORIENTATION, DMORIENT_PORTRAIT);
    const bool poster = PrivateShort(settings, "MultipleUp") == kPoster;
    // The radios and the manual box exclude each other: a radio clears the
    // box and what it keeps.
    const bool manual = IsManualDuplex(settings);
    switch (control) {
    case kIdNoDuplex:
        if (duplex == DMDUP_SIMPLEX && !manual)
            break;
        TurnDuplexOff(settings);
        choice = {true, true, false, kIdNoDuplex, 1, 0, 0, 1, DuplexPreviewBitmap(DMDUP_SIMPLEX, orientation)};
        break;
    case kIdLongEdge:
    case kIdShortEdge: {
        const SHORT wanted = control == kIdLongEdge ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
        if (duplex == wanted)
            break;
        SetPublicValue(&settings, DM_MEDIATYPE, 1);
        SetPrivateShort(settings, "Duplex", DMDUP_SIMPLEX);
        choice.changed = true;
        choice.mediaAllowed = 0;
        choice.manualTicked = 0;
        if (poster) {
            choice.posterConflict = true;
            choice.selectedRadio = kIdNoDuplex;
            SetPublicValue(&settings, DM_DUPLEX, DMDUP_SIMPLEX);
            break;
        }
        SetPublicValue(&settings, DM_DUPLEX, wanted);
        choice.notifySheet = true;
        choice.selectedRadio = control;
        choice.reverseEnabled = 0;
        choice.duplexIconShown = 1;
        choice.preview = DuplexPreviewBitmap(wanted, orientation);
        break;
    }
    case kIdManualDuplex:
        choice.changed = true;
        if (poster) {
            choice.posterConflict = true;
            choice.selectedRadio = kIdNoDuplex;
            // The box shows what is kept: no duplex.
            choice.manualTicked = 0;
            TurnDuplexOff(settings);
            break;
        }
        choice.notifySheet = true;
        {
            const SHORT value = ticked ? kManualDuplex : DMDUP_SIMPLEX;
            SetPublicValue(&settings, DM_DUPLEX, value);
            SetPrivateShort(settings, "Duplex", value);
            choice.selectedRadio = ticked ? kNoDuplexRadio : kIdNoDuplex;
            choice.preview = DuplexPreviewBitmap(value, orientation);
        }
        if (ticked)
            SetPublicValue(&settings, DM_MEDIATYPE, 1);
        choice.reverseEnabled = ticked ? 0 : 1;
        choice.duplexIconShown = ticked ? 1 : 0;
        choice.mediaAllowed = ticked ? 0 : 1;
        break;
    default:
        break;
    }
    return choice;
}

bool ToggleReverseOrder(SettingsAccess& settings, bool boxTicked) {
    const bool on = PublicValue(settings, kOppositeBit, 0) != 0;
    if (on != boxTicked)
        return false;
    SetPublicValue(&settings, kOppositeBit, on ? 0 : 1);
    return true;
}

bool ToggleCollate(SettingsAccess& settings, bool boxTicked) {
    const bool on = PublicValue(settings, DM_COLLATE, 0) == 1;
    if (on != boxTicked)
        return false;
    SetPublicValue(&settings, DM_COLLATE, on ? 0 : 1);
    return true;
}

CopiesCheck CheckCopiesOnLeave(std::u16string_view text, int& value) {
    if (text.empty())
        return CopiesCheck::Empty;
    // The leading number counts, as the C library reads it.
    const std::string narrow = platform::ToUtf8(std::u16string(text.substr(0, 255)));
    const long read = std::strtol(narrow.c_str(), nullptr, 10);
    if (read <= 0 || read >= 1000)
        return CopiesCheck::Refused;
    value = static_cast<int>(read);
    return CopiesCheck::Valid;
}

bool NamedDefaultButChanged(const SettingsAccess& settings, std::u16string_view defaultName, bool metric) {
    const ConstBytes pubPart = settings.publicPart;
    if (Get(ConstBytes(settings.privatePart), priv::FavoriteName) != defaultName)
        return false;
    const int countryPaper = metric ? DMPAPER_A4 : DMPAPER_LETTER;
    return Get(pubPart, pub::dmPaperSize) != countryPaper || Get(pubPart, pub::dmDuplex) != DMDUP_SIMPLEX ||
           Get(pubPart, pub::dmDefaultSource) != kSourceAuto;
}

void SetCountryPaper(SettingsAccess& settings, bool metric, bool withSize) {
    SetPublicValue(&settings, DM_PAPERSIZE, metric ? DMPAPER_A4 : DMPAPER_LETTER);
    if (withSize) {
        SetPublicValue(&settings, DM_PAPERWIDTH, metric ? 2100 : 2159);
        SetPublicValue(&settings, DM_PAPERLENGTH, metric ? 2970 : 2794);
    }
}

} // namespace printprops
