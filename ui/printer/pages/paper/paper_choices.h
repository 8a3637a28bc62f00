// The Paper page's choices applied to the working device mode: what each
// choice writes, and what the page's controls must then show. Every choice
// first marks the settings untitled; when that name cannot be written the
// choice is dropped.
#pragma once

#include <string_view>

#include "model/private_field_table.h"

struct UI_CONTEXT;

// What the source list shows after a choice.
enum class SourceEffect {
    Unchanged,
    Forced,  // manual feed: entry 1 chosen, the list disabled, its icon shown
    Enabled, // the list enabled, its icon hidden
};

struct PaperView {
    SourceEffect source = SourceEffect::Unchanged;
    bool feedSelectable = false; // the feed-direction radios are enabled
    int feedOrient = 1;
    bool duplexTurnedOff = false; // a one-sided paper ended two-sided printing: the notice is due
    bool duplexAvailable = true;  // the Basic page's flag (on a paper choice)
};

enum class MediaOutcome {
    Unchanged,  // the same medium, or it could not be read
    Refused,    // a two-sided job refuses it: warning, old medium kept, list disabled
    Accepted,
};

struct MediaView {
    MediaOutcome outcome = MediaOutcome::Unchanged;
    bool changed = false;         // PSM_CHANGED is due
    bool duplexAvailable = true;  // the Basic page's flag (on Accepted)
    SourceEffect source = SourceEffect::Unchanged;
};

// An application's own paper size, tenths of a millimetre, which the paper
// list offers (as DMPAPER_USER) while the sheet is open; zero for none.
struct OwnPaperSize {
    short width = 0;
    short length = 0;
    bool given() const { return width > 0 && length > 0; }
};
// The own size the working device mode is set to, or none.
OwnPaperSize OwnPaperSizeInForce(UI_CONTEXT* context);

// FavoriteName becomes the untitled name; false when it cannot be written.
bool SetUntitledFavoriteName(UI_CONTEXT* context, std::u16string_view untitled);

// SourceTray 1 and dmDefaultSource 4.
void ForceManualFeed(UI_CONTEXT* context);
// A paper other than A5 is fed normally (FeedOrient 1).
PaperView ApplyFeedRule(UI_CONTEXT* context, PaperView view);

// The page shown again: a paper the list lacks becomes the locale's
// paper (`listed` tells), manual feed where paper or medium need it.
PaperView RefreshPaper(UI_CONTEXT* context, bool listed, bool metric);

// A paper chosen in the list, with its width and length in tenths of a
// millimetre (a custom paper's as stored, the application's own size `own`
// for DMPAPER_USER); a paper printed on one side only turns two-sided
// printing off. False when the choice was dropped.
bool ChoosePaper(UI_CONTEXT* context, int paperId, std::u16string_view untitled, PaperView& view,
                 OwnPaperSize own = {});
MediaView ChooseMedia(UI_CONTEXT* context, int mediaType, std::u16string_view untitled);
// False when nothing changed (the same tray, or the choice was dropped).
bool ChooseSource(UI_CONTEXT* context, int tray, std::u16string_view untitled);
bool ChooseFeed(UI_CONTEXT* context, int feedOrient, std::u16string_view untitled);
// Plain paper, the locale's paper, automatic source, normal feed; false when
// all four already held.
bool RestorePaperDefaults(UI_CONTEXT* context, bool metric, PaperView& view);

