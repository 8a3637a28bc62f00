#include "model/devmode_merge.h"

#include <algorithm>

#include "devmode/devmode_intake.h"
#include "devmode/devmode_layout.h"
#include "devmode/devmode_rules.h"
#include "devmode/printer_devmode.h"
#include "model/devmode_convert.h"
#include "model/known_paper.h"
#include "model/locale_helpers.h"
#include "model/validate_devmode.h"

using namespace devmode;

namespace {

constexpr DWORD kPaperBits = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

void MergePaper(Bytes own, ConstBytes in) {
    // A paper the plug-in knows is printed at its own size (a stored custom
    // paper at its record's, which may have changed since the device mode
    // was made), whatever size came in.
    const int id = Get(in, pub::dmPaperSize);
    if (SetKnownPaper(own, id)) {
        return;
    }
    const int width = Get(in, pub::dmPaperWidth);
    const int length = Get(in, pub::dmPaperLength);
    if (cpaper::IsWidthInWindow(width) && cpaper::IsLengthInWindow(length) && id != 0) {
        Set(own, pub::dmPaperSize, static_cast<std::int16_t>(id));
        Set(own, pub::dmPaperWidth, static_cast<std::int16_t>(width));
        Set(own, pub::dmPaperLength, static_cast<std::int16_t>(length));
        return;
    }
    SetKnownPaper(own, IsMetricLocale() != FALSE ? DMPAPER_A4 : DMPAPER_LETTER);
}

// `inPriv` is whatever private part the caller's record carries.
void MergeDuplex(Bytes own, ConstBytes in, ConstBytes inPriv) {
    const int duplex = Get(in, pub::dmDuplex);
    if (InRange(duplex, 1, 3)) {
        Set(own, pub::dmDuplex, static_cast<std::int16_t>(duplex));
    } else if (duplex == 5) {
        Set(own, pub::dmDuplex, 5);
        // Only a private part that really reaches the Duplex field is read.
        if (inPriv.size() >= priv::Duplex.offset + priv::Duplex.size) {
            Set(own.subspan(kPublicSize), priv::Duplex, Get(inPriv, priv::Duplex));
        }
    }
}

// The public fields whose dmFields bit both records carry, each within its
// valid values; `inPriv` as for MergeDuplex.
void MergeFields(Bytes own, ConstBytes in, ConstBytes inPriv) {
    const DWORD both = Get(own, pub::dmFields) & Get(in, pub::dmFields);
    if (both & DM_ORIENTATION) {
        const int v = Get(in, pub::dmOrientation);
        if (v == 1 || v == 2) {
            Set(own, pub::dmOrientation, static_cast<std::int16_t>(v));
        }
    }
    if (both & DM_COPIES) {
        const int v = Get(in, pub::dmCopies);
        if (InRange(v, 1, 999)) {
            Set(own, pub::dmCopies, static_cast<std::int16_t>(v));
        }
    }
    if (both & DM_PRINTQUALITY) {
        Set(own, pub::dmPrintQuality, Get(in, pub::dmPrintQuality));
    }
    if (both & DM_YRESOLUTION) {
        const int v = Get(in, pub::dmYResolution);
        if (v == 600 || v == 1200) {
            Set(own, pub::dmYResolution, 600);
        }
    }
    if (both & DM_DUPLEX) {
        MergeDuplex(own, in, inPriv);
    }
    if (Get(in, pub::dmMediaType) != 0) {
        Set(own, pub::dmMediaType, Get(in, pub::dmMediaType));
    }
    if (both & kPaperBits) {
        MergePaper(own, in);
    }
    if (both & DM_DEFAULTSOURCE) {
        const int v = Get(in, pub::dmDefaultSource);
        if (v >= 1) {
            Set(own, pub::dmDefaultSource, static_cast<std::int16_t>(v));
        }
    }
    if (both & DM_SCALE) {
        Set(own, pub::dmScale, Get(in, pub::dmScale));
    }
    if (both & DM_COLLATE) {
        const int v = Get(in, pub::dmCollate);
        if (v == 0 || v == 1) {
            Set(own, pub::dmCollate, static_cast<std::int16_t>(v));
        }
    }
    if (both & DM_COLOR) {
        Set(own, pub::dmColor, 1);
    }
}

} // namespace

BOOL MergePrinterDevmode(Bytes own, ConstBytes in) {
    if (in.empty()) {
        return TRUE;
    }
    if (own.size() < kDevmodeSize) {
        return FALSE;
    }
    own = own.first(kDevmodeSize);
    Bytes ownPriv = own.subspan(kPublicSize);
    // Older and smaller records (another public size, another driver's or
    // no private part) are taken field by field in the current form; the
    // private settings they cannot carry stay ours.
    const DevmodeIntake taken = TakeDevmode(in, ownPriv);
    ConstBytes current = taken.dm.bytes();
    const std::size_t inPublic = static_cast<std::uint16_t>(Get(in, pub::dmSize));
    if (!taken.taken || in.size() < inPublic || Get(current, I16Field{pub::dmDeviceName.offset}) == 0 ||
        GetDevmodeVersion(in) == 0 || GetDevmodeVersion(own) == 0 || Get(current, pub::dmFields) == 0) {
        return FALSE;
    }
    const std::size_t inPrivate =
        std::min<std::size_t>(static_cast<std::uint16_t>(Get(in, pub::dmDriverExtra)), in.size() - inPublic);
    MergeFields(own, current, in.subspan(inPublic, inPrivate));
    if (taken.privateTaken && taken.dm.IsFullFormat() &&
        static_cast<std::uint16_t>(Get(own, pub::dmDriverExtra)) == kPrivateSize) {
        std::copy_n(taken.dm.priv().begin(), kPrivateSize, ownPriv.begin());
        ValidatePrivateDevmode(ownPriv);
    }
    // The merged record prints as it reads: no two-sided printing on a
    // paper or medium printed on one side only.
    KeepOneSided(own.first(kPublicSize), ownPriv);
    // The sizes and versions we keep drive later copies: they are ours,
    // never what came in.
    StampOwnFormat(own);
    return TRUE;
}
