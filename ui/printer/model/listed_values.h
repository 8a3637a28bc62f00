// What the printer lists to applications (DC_COPIES, DC_ENUMRESOLUTIONS,
// DC_BINS and the Paper page's media list) and the value each public request
// of a device mode is brought to. The plug-in's merge, its sheet and
// PrintRender's intake all go through these, so that what the plug-in hands
// back is what prints, whatever road the device mode took.
#pragma once

#include <span>

#include "devmode/record_fields.h"
#include "platform/win_types.h"

inline constexpr SHORT kMaxCopies = 999;

struct ListedResolution {
    LONG x;
    LONG y;
};
// In the order DC_ENUMRESOLUTIONS answers them; the first is the default.
std::span<const ListedResolution> ListedResolutions();

struct ListedSource {
    SHORT bin;   // dmDefaultSource
    SHORT tray;  // the private SourceTray the Paper page shows it by
    UINT nameId; // string id in the language library
};
// In the order of DC_BINS and of the Paper page's source list; the first
// (automatic selection) is the default.
std::span<const ListedSource> ListedSources();

struct ListedMedium {
    DWORD type; // dmMediaType
    UINT nameId;
};
// In the order of the Paper page's media list; the first (plain paper) is the
// default.
std::span<const ListedMedium> ListedMedia();

// 1 to 999: a count below 1 prints once, one above 999 prints 999 times.
SHORT CopiesToList(int requested);
// A resolution listed (x dpi), the nearest listed one to any other positive
// value; of the qualities a negative value names, draft and low the lowest
// listed resolution, high the highest; medium and anything else the default.
SHORT PrintQualityToList(int requested);
// A listed source, else the default one.
SHORT SourceToList(int requested);
// The Paper page's tray of a source (the default source's for one not listed).
SHORT SourceTrayOf(int bin);
// A listed medium, else plain paper.
DWORD MediaToList(DWORD requested);

// Copies, print quality, source and medium of a public part brought to what
// the printer lists, in place (its paper is TakeAskedPaper's).
void PublicValuesToList(devmode::Bytes publicPart);
