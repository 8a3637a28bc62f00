#include "paper/paper_choices.h"

#include <array>

#include "model/public_values.h"
#include "paper/custom_paper_store.h"
#include "paper/paper_rules.h"
#include "platform/records.h"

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

void SetTray(SettingsAccess* settings, int tray) {
    SetPrivateShort(settings, "SourceTray", static_cast<short>(tray));
    const int source = DefaultSourceOfTray(tray);
    if (source >= 0) {
        SetPublicValue(settings, DM_DEFAULTSOURCE, static_cast<SHORT>(source));
    }
}

} // namespace

short PrivateShort(const SettingsAccess* settings, const char* name, short fallback) {
    short value = fallback;
    if (FAILED(GetPrivateValue(settings, name, &value, sizeof value))) {
        return fallback;
    }
    return value;
}

bool SetPrivateShort(SettingsAccess* settings, const char* name, short value) {
    return SUCCEEDED(SetPrivateValue(settings, name, &value, sizeof value));
}

bool MarkUntitled(SettingsAccess* settings, std::u16string_view untitled) {
    if (untitled.empty()) {
        return false;
    }
    std::array<std::uint8_t, kFavoriteNameBytes> field{};
    const std::u16string_view name = untitled.substr(0, kUntitledMaxChars);
    for (std::size_t i = 0; i < name.size(); ++i) {
        field[2 * i] = static_cast<std::uint8_t>(name[i] & 0xFF);
        field[2 * i + 1] = static_cast<std::uint8_t>(name[i] >> 8);
    }
    return SUCCEEDED(SetPrivateValue(settings, "FavoriteName", field.data(), field.size()));
}

void ForceManualFeed(SettingsAccess* settings) { SetTray(settings, kTrayManual); }

PaperView ApplyFeedRule(SettingsAccess* settings, PaperView view) {
    const short paper = Public(settings, DM_PAPERSIZE, 0);
    view.feedSelectable = FeedDirectionSelectable(paper);
    if (view.feedSelectable) {
        view.feedOrient = PrivateShort(settings, "FeedOrient", kFeedNormal);
    } else {
        SetPrivateShort(settings, "FeedOrient", kFeedNormal);
        view.feedOrient = kFeedNormal;
    }
    return view;
}

PaperView RefreshPaper(SettingsAccess* settings, bool listed, bool metric) {
    if (!listed) {
        SetPublicValue(settings, DM_PAPERSIZE, static_cast<SHORT>(LocaleDefaultPaper(metric)));
    }
    PaperView view;
    const short paper = Public(settings, DM_PAPERSIZE, 0);
    if (ForcesManualFeed(paper, Public(settings, DM_MEDIATYPE, kMediaPlain))) {
        ForceManualFeed(settings);
        view.source = SourceEffect::Forced;
    } else {
        view.source = SourceEffect::Enabled;
    }
    return ApplyFeedRule(settings, view);
}

bool ChoosePaper(SettingsAccess* settings, int paperId, std::u16string_view untitled, PaperView& view) {
    if (!MarkUntitled(settings, untitled)) {
        return false;
    }
    view = PaperView{};
    if (ForcesManualFeed(paperId, Public(settings, DM_MEDIATYPE, kMediaPlain))) {
        ForceManualFeed(settings);
        view.source = SourceEffect::Forced;
    } else {
        SetTray(settings, PrivateShort(settings, "SourceTray", kTrayAuto));
        view.source = SourceEffect::Enabled;
    }
    SetPublicValue(settings, DM_PAPERSIZE, static_cast<SHORT>(paperId));
    if (paperId >= devmode::cpaper::kFirstPaperId) {
        // A custom paper the store no longer holds keeps its id without a size.
        if (std::optional<CustomPaper> paper = FindStoredCustomPaper(paperId)) {
            SetPublicValue(settings, DM_PAPERWIDTH, PaperWidthTenths(*paper));
            SetPublicValue(settings, DM_PAPERLENGTH, PaperLengthTenths(*paper));
        }
    }
    view = ApplyFeedRule(settings, view);
    return true;
}

MediaView ChooseMedia(SettingsAccess* settings, int mediaType, std::u16string_view untitled) {
    MediaView view;
    SHORT old = 0;
    if (FAILED(GetPublicValue(settings, DM_MEDIATYPE, &old))) {
        view.changed = true;
        return view;
    }
    if (old == mediaType || !MarkUntitled(settings, untitled)) {
        return view;
    }
    view.changed = true;
    if (Public(settings, DM_DUPLEX, kDuplexSimplex) > kDuplexSimplex && RefusesDuplex(mediaType)) {
        view.outcome = MediaOutcome::Refused;
        return view;
    }
    view.outcome = MediaOutcome::Accepted;
    const short paper = Public(settings, DM_PAPERSIZE, 0);
    if (mediaType != kMediaPlain) {
        SetPublicValue(settings, DM_DUPLEX, kDuplexSimplex);
        view.duplexAvailable = false;
        ForceManualFeed(settings);
        view.source = SourceEffect::Forced;
    } else {
        view.duplexAvailable = !IsOneSidedOnlyPaper(paper);
        view.source = IsManualOnlyPaper(paper) ? SourceEffect::Unchanged : SourceEffect::Enabled;
    }
    SetPublicValue(settings, DM_MEDIATYPE, static_cast<SHORT>(mediaType));
    return view;
}

bool ChooseSource(SettingsAccess* settings, int tray, std::u16string_view untitled) {
    if (PrivateShort(settings, "SourceTray", kTrayAuto) == tray || !MarkUntitled(settings, untitled)) {
        return false;
    }
    SetTray(settings, tray);
    return true;
}

bool ChooseFeed(SettingsAccess* settings, int feedOrient, std::u16string_view untitled) {
    if (PrivateShort(settings, "FeedOrient", kFeedNormal) == feedOrient || !MarkUntitled(settings, untitled)) {
        return false;
    }
    return SetPrivateShort(settings, "FeedOrient", static_cast<short>(feedOrient));
}

bool RestorePaperDefaults(SettingsAccess* settings, bool metric, PaperView& view) {
    const int paper = LocaleDefaultPaper(metric);
    if (PrivateShort(settings, "SourceTray", kTrayAuto) == kTrayAuto &&
        Public(settings, DM_MEDIATYPE, kMediaPlain) == kMediaPlain &&
        PrivateShort(settings, "FeedOrient", kFeedNormal) == kFeedNormal && Public(settings, DM_PAPERSIZE, 0) == paper) {
        return false;
    }
    SetPublicValue(settings, DM_MEDIATYPE, kMediaPlain);
    SetPublicValue(settings, DM_PAPERSIZE, static_cast<SHORT>(paper));
    // The automatic source is 7 here as on every other path.
    SetTray(settings, kTrayAuto);
    view = ApplyFeedRule(settings, PaperView{SourceEffect::Enabled});
    return true;
}
