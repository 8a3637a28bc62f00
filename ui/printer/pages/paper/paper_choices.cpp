#include "pages/paper/paper_choices.h"

#include <array>

#include "devmode/devmode_rules.h"
#include "model/known_paper.h"
#include "model/public_values.h"
#include "pages/basic/basic_rules.h"
#include "pages/framework/paper_index_map.h"
#include "pages/paper/paper_rules.h"
#include "pages/framework/setting_values.h"
#include "platform/records.h"
#include "plugin/ui_context.h"

namespace {

constexpr std::size_t kFavoriteNameBytes = 512;
constexpr std::size_t kUntitledMaxChars = 129;

short Public(SettingsAccess* settings, DWORD bit, short fallback) {
    SHORT value = fallback;
    if (FAILED(GetPublicValue(settings, bit, &value))) {
        return fallback;
    }
    return value;
}

// dmPaperSize with the width and length of a paper the plug-in knows, or
// the application's own size: the device mode carries the size the list
// names. A custom paper the store no longer holds keeps its id without a size.
void SetPaper(UI_CONTEXT* context, int paperId, OwnPaperSize own = {}) {
    if (paperId == DMPAPER_USER && own.given()) {
        SetOwnPaperSize(context->settings.publicPart, own.width, own.length);
    } else if (!SetKnownPaper(context->settings.publicPart, paperId)) {
        SetPublicValue(&context->settings, DM_PAPERSIZE, static_cast<SHORT>(paperId));
    }
}

// SourceTray and the dmDefaultSource that goes with it.
void SetTray(UI_CONTEXT* context, int tray) {
    printprops::SetPrivateShort(context->settings, "SourceTray", static_cast<short>(tray));
    SetSourceFromTray(tray, context);
}

} // namespace

OwnPaperSize OwnPaperSizeInForce(UI_CONTEXT* context) {
    if (Public(&context->settings, DM_PAPERSIZE, 0) != DMPAPER_USER) {
        return {};
    }
    return {Public(&context->settings, DM_PAPERWIDTH, 0), Public(&context->settings, DM_PAPERLENGTH, 0)};
}

bool SetUntitledFavoriteName(UI_CONTEXT* context, std::u16string_view untitled) {
    if (untitled.empty()) {
        return false;
    }
    std::array<std::uint8_t, kFavoriteNameBytes> field{};
    const std::u16string_view name = untitled.substr(0, kUntitledMaxChars);
    for (std::size_t i = 0; i < name.size(); ++i) {
        field[2 * i] = static_cast<std::uint8_t>(name[i] & 0xFF);
        field[2 * i + 1] = static_cast<std::uint8_t>(name[i] >> 8);
    }
    return SUCCEEDED(SetPrivateValue(&context->settings, "FavoriteName", field.data(), field.size()));
}

void ForceManualFeed(UI_CONTEXT* context) { SetTray(context, kTrayManual); }

PaperView ApplyFeedRule(UI_CONTEXT* context, PaperView view) {
    const short paper = Public(&context->settings, DM_PAPERSIZE, 0);
    view.feedSelectable = FeedDirectionSelectable(paper);
    if (view.feedSelectable) {
        view.feedOrient = printprops::PrivateShortOr(context->settings, "FeedOrient", kFeedNormal);
    } else {
        printprops::SetPrivateShort(context->settings, "FeedOrient", kFeedNormal);
        view.feedOrient = kFeedNormal;
    }
    return view;
}

PaperView RefreshPaper(UI_CONTEXT* context, bool listed, bool metric) {
    if (!listed) {
        SetPaper(context, LocaleDefaultPaper(metric));
    }
    PaperView view;
    const short paper = Public(&context->settings, DM_PAPERSIZE, 0);
    if (ForcesManualFeed(paper, Public(&context->settings, DM_MEDIATYPE, kMediaPlain))) {
        ForceManualFeed(context);
        view.source = SourceEffect::Forced;
    } else {
        view.source = SourceEffect::Enabled;
    }
    return ApplyFeedRule(context, view);
}

bool ChoosePaper(UI_CONTEXT* context, int paperId, std::u16string_view untitled, PaperView& view, OwnPaperSize own) {
    if (!SetUntitledFavoriteName(context, untitled)) {
        return false;
    }
    view = PaperView{};
    if (ForcesManualFeed(paperId, Public(&context->settings, DM_MEDIATYPE, kMediaPlain))) {
        ForceManualFeed(context);
        view.source = SourceEffect::Forced;
    } else {
        SetTray(context, printprops::PrivateShortOr(context->settings, "SourceTray", kTrayAuto));
        view.source = SourceEffect::Enabled;
    }
    SetPaper(context, paperId, own);
    if (devmode::IsOneSidedPaper(paperId) && printprops::ShownDuplex(context->settings) > kDuplexSimplex) {
        printprops::TurnDuplexOff(context->settings);
        view.duplexTurnedOff = true;
    }
    view.duplexAvailable = DuplexAvailable(paperId, Public(&context->settings, DM_MEDIATYPE, kMediaPlain));
    view = ApplyFeedRule(context, view);
    return true;
}

MediaView ChooseMedia(UI_CONTEXT* context, int mediaType, std::u16string_view untitled) {
    MediaView view;
    SHORT old = 0;
    if (FAILED(GetPublicValue(&context->settings, DM_MEDIATYPE, &old))) {
        view.changed = true;
        return view;
    }
    if (old == mediaType || !SetUntitledFavoriteName(context, untitled)) {
        return view;
    }
    view.changed = true;
    if (printprops::ShownDuplex(context->settings) > kDuplexSimplex && RefusesDuplex(mediaType)) {
        view.outcome = MediaOutcome::Refused;
        return view;
    }
    view.outcome = MediaOutcome::Accepted;
    const short paper = Public(&context->settings, DM_PAPERSIZE, 0);
    if (mediaType != kMediaPlain) {
        printprops::TurnDuplexOff(context->settings);
        view.duplexAvailable = false;
        ForceManualFeed(context);
        view.source = SourceEffect::Forced;
    } else {
        view.duplexAvailable = !devmode::IsOneSidedPaper(paper);
        view.source = IsManualOnlyPaper(paper) ? SourceEffect::Unchanged : SourceEffect::Enabled;
    }
    SetPublicValue(&context->settings, DM_MEDIATYPE, static_cast<SHORT>(mediaType));
    return view;
}

bool ChooseSource(UI_CONTEXT* context, int tray, std::u16string_view untitled) {
    if (printprops::PrivateShortOr(context->settings, "SourceTray", kTrayAuto) == tray || !SetUntitledFavoriteName(context, untitled)) {
        return false;
    }
    SetTray(context, tray);
    return true;
}

bool ChooseFeed(UI_CONTEXT* context, int feedOrient, std::u16string_view untitled) {
    if (printprops::PrivateShortOr(context->settings, "FeedOrient", kFeedNormal) == feedOrient || !SetUntitledFavoriteName(context, untitled)) {
        return false;
    }
    return printprops::SetPrivateShort(context->settings, "FeedOrient", static_cast<short>(feedOrient));
}

bool RestorePaperDefaults(UI_CONTEXT* context, bool metric, PaperView& view) {
    const int paper = LocaleDefaultPaper(metric);
    if (printprops::PrivateShortOr(context->settings, "SourceTray", kTrayAuto) == kTrayAuto &&
        Public(&context->settings, DM_MEDIATYPE, kMediaPlain) == kMediaPlain &&
        printprops::PrivateShortOr(context->settings, "FeedOrient", kFeedNormal) == kFeedNormal && Public(&context->settings, DM_PAPERSIZE, 0) == paper) {
        return false;
    }
    SetPublicValue(&context->settings, DM_MEDIATYPE, kMediaPlain);
    SetPaper(context, paper);
    // The automatic source is 7 here as on every other path.
    SetTray(context, kTrayAuto);
    view = ApplyFeedRule(context, PaperView{SourceEffect::Enabled});
    return true;
}
