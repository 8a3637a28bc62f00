#include "model/devmode_merge.h"

#include <algorithm>

#include "devmode/devmode_intake.h"
#include "devmode/devmode_layout.h"
#include "devmode/devmode_rules.h"
#include "devmode/printer_devmode.h"
#include "model/devmode_convert.h"
#include "model/known_paper.h"
#include "model/listed_values.h"
#include "model/validate_devmode.h"

using namespace devmode;

namespace {

constexpr DWORD kPaperBits = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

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

// The public fields whose dmFields bit both records carry, each brought to
// the values the printer lists; `inPriv` as for MergeDuplex.
void MergeFields(Bytes own, ConstBytes in, ConstBytes inPriv) {
    const DWORD both = Get(own, pub::dmFields) & Get(in, pub::dmFields);
    if (both & DM_ORIENTATION) {
        const int v = Get(in, pub::dmOrientation);
        if (v == 1 || v == 2) {
            Set(own, pub::dmOrientation, static_cast<std::int16_t>(v));
        }
    }
    if (both & DM_COPIES) {
        Set(own, pub::dmCopies, CopiesToList(Get(in, pub::dmCopies)));
    }
    if (both & DM_PRINTQUALITY) {
        Set(own, pub::dmPrintQuality, PrintQualityToList(Get(in, pub::dmPrintQuality)));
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
    // Zero asks for no medium.
    if (Get(in, pub::dmMediaType) != 0) {
        Set(own, pub::dmMediaType, MediaToList(Get(in, pub::dmMediaType)));
    }
    // The paper is asked for by the incoming bits alone: ours name the
    // width and length only while an application's own size is in force.
    if (Get(in, pub::dmFields) & kPaperBits) {
        TakeAskedPaper(own, in);
    }
    if (both & DM_DEFAULTSOURCE) {
        Set(own, pub::dmDefaultSource, SourceToList(Get(in, pub::dmDefaultSource)));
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
    const bool sourceAsked = (Get(own, pub::dmFields) & Get(current, pub::dmFields) & DM_DEFAULTSOURCE) != 0;
    MergeFields(own, current, in.subspan(inPublic, inPrivate));
    if (taken.privateTaken && taken.dm.IsFullFormat() &&
        static_cast<std::uint16_t>(Get(own, pub::dmDriverExtra)) == kPrivateSize) {
        std::copy_n(taken.dm.priv().begin(), kPrivateSize, ownPriv.begin());
        ValidatePrivateDevmode(ownPriv);
    }
    // The sheet shows the source by the private tray: it shows the one asked for.
    if (sourceAsked) {
        Set(ownPriv, priv::SourceTray, SourceTrayOf(Get(own, pub::dmDefaultSource)));
    }
    MarkPaperSizeFields(own.first(kPublicSize));
    // The merged record prints as it reads: no two-sided printing on a
    // paper or medium printed on one side only.
    KeepOneSided(own.first(kPublicSize), ownPriv);
    // The sizes and versions we keep drive later copies: they are ours,
    // never what came in.
    StampOwnFormat(own);
    return TRUE;
}
