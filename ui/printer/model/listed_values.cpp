#include "model/listed_values.h"

#include <algorithm>
#include <cstdlib>

#include "devmode/devmode_layout.h"
#include "resources/printprops_ids.h"

using namespace devmode;

namespace {

// Windows' bins (DMBIN_AUTO, DMBIN_MANUAL, DMBIN_UPPER), its standard medium
// (DMMEDIA_STANDARD) and the qualities a negative dmPrintQuality names
// (DMRES_DRAFT, DMRES_LOW, DMRES_MEDIUM, DMRES_HIGH).
constexpr SHORT kBinAuto = 7;
constexpr SHORT kBinManual = 4;
constexpr SHORT kBinUpper = 1;
constexpr DWORD kMediaStandard = 1;
constexpr int kQualityDraft = -1;
constexpr int kQualityLow = -2;
constexpr int kQualityHigh = -4;

constexpr ListedResolution kResolutions[] = {{600, 600}, {1200, 600}};

constexpr ListedSource kSources[] = {
    {kBinAuto, 0, IDS_BIN_AUTO}, {kBinManual, 1, IDS_BIN_MANUAL}, {kBinUpper, 2, IDS_BIN_UPPER}};

constexpr ListedMedium kMedia[] = {{kMediaStandard, IDS_MEDIA_PLAIN}, {289, IDS_MEDIA_289}, {259, IDS_MEDIA_259},
                                   {286, IDS_MEDIA_286},               {261, IDS_MEDIA_261}, {2, IDS_MEDIA_2},
                                   {263, IDS_MEDIA_263}};

SHORT Resolution(const ListedResolution& r) { return static_cast<SHORT>(r.x); }

} // namespace

std::span<const ListedResolution> ListedResolutions() { return kResolutions; }
std::span<const ListedSource> ListedSources() { return kSources; }
std::span<const ListedMedium> ListedMedia() { return kMedia; }

SHORT CopiesToList(int requested) { return static_cast<SHORT>(std::clamp<int>(requested, 1, kMaxCopies)); }

SHORT PrintQualityToList(int requested) {
    const auto [lowest, highest] = std::minmax_element(
        std::begin(kResolutions), std::end(kResolutions),
        [](const ListedResolution& a, const ListedResolution& b) { return a.x < b.x; });
    switch (requested) {
    case kQualityDraft:
    case kQualityLow:
        return Resolution(*lowest);
    case kQualityHigh:
        return Resolution(*highest);
    default:
        break;
    }
    if (requested <= 0) {
        return Resolution(kResolutions[0]);
    }
    // The nearest; of two as near, the lower, which prints sooner.
    const ListedResolution* best = &kResolutions[0];
    for (const ListedResolution& r : kResolutions) {
        const long distance = std::labs(r.x - requested);
        const long bestDistance = std::labs(best->x - requested);
        if (distance < bestDistance || (distance == bestDistance && r.x < best->x)) {
            best = &r;
        }
    }
    return Resolution(*best);
}

namespace {

const ListedSource& SourceOf(int bin) {
    for (const ListedSource& s : kSources) {
        if (s.bin == bin) {
            return s;
        }
    }
    return kSources[0];
}

} // namespace

SHORT SourceToList(int requested) { return SourceOf(requested).bin; }

SHORT SourceTrayOf(int bin) { return SourceOf(bin).tray; }

DWORD MediaToList(DWORD requested) {
    for (const ListedMedium& m : kMedia) {
        if (m.type == requested) {
            return m.type;
        }
    }
    return kMedia[0].type;
}

void PublicValuesToList(Bytes p) {
    Set(p, pub::dmCopies, CopiesToList(Get(p, pub::dmCopies)));
    Set(p, pub::dmPrintQuality, PrintQualityToList(Get(p, pub::dmPrintQuality)));
    Set(p, pub::dmDefaultSource, SourceToList(Get(p, pub::dmDefaultSource)));
    Set(p, pub::dmMediaType, MediaToList(Get(p, pub::dmMediaType)));
}
