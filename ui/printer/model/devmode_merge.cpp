#include "model/devmode_merge.h"

#include <algorithm>

#include "devmode/devmode_layout.h"
#include "devmode/printer_devmode.h"
#include "model/devmode_convert.h"
#include "model/locale_helpers.h"
#include "model/paper_table.h"
#include "model/validate_devmode.h"

using namespace devmode;

namespace {

constexpr DWORD kPaperBits = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The incoming private part, when the caller's record really holds one of
// `needed` bytes behind its 220 public bytes.
bool CarriesPrivateBytes(ConstBytes in, std::size_t needed) {
    return static_cast<std::uint16_t>(Get(in, pub::dmDriverExtra)) >= needed && in.size() >= kPublicSize + needed;
}

void MergePaper(Bytes own, ConstBytes in) {
    const int id = Get(in, pub::dmPaperSize);
    if (IsTablePaper(id)) {
        ConstBytes privForCustom = CarriesPrivateBytes(in, kPrivateSize) &&
                                           static_cast<std::uint16_t>(Get(in, pub::dmDriverExtra)) == kPrivateSize
                                       ? in.subspan(kPublicSize, kPrivateSize)
                                       : ConstBytes(own).subspan(kPublicSize);
        PaperRecord paper{};
        GetPaperDimensions(privForCustom, id, paper);
        Set(own, pub::dmPaperSize, static_cast<std::int16_t>(id));
        Set(own, pub::dmPaperWidth, PixelsToTenthsMm(paper.width));
        Set(own, pub::dmPaperLength, PixelsToTenthsMm(paper.height));
        return;
    }
    // A stored custom paper's size is the record's, whatever size came in:
    // the paper may have been resized since the device mode was made.
    SHORT storedWidth = 0;
    SHORT storedLength = 0;
    if (StoredCustomPaperTenths(id, storedWidth, storedLength)) {
        Set(own, pub::dmPaperSize, static_cast<std::int16_t>(id));
        Set(own, pub::dmPaperWidth, storedWidth);
        Set(own, pub::dmPaperLength, storedLength);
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
    const bool metric = IsMetricLocale() != FALSE;
    Set(own, pub::dmPaperSize, static_cast<std::int16_t>(metric ? DMPAPER_A4 : DMPAPER_LETTER));
    Set(own, pub::dmPaperWidth, static_cast<std::int16_t>(metric ? 2100 : 2159));
    Set(own, pub::dmPaperLength, static_cast<std::int16_t>(metric ? 2970 : 2794));
}

void MergeDuplex(Bytes own, ConstBytes in) {
    const int duplex = Get(in, pub::dmDuplex);
    if (InRange(duplex, 1, 3)) {
        Set(own, pub::dmDuplex, static_cast<std::int16_t>(duplex));
    } else if (duplex == 5) {
        Set(own, pub::dmDuplex, 5);
        // Only a private part that really reaches the Duplex field is read.
        if (CarriesPrivateBytes(in, priv::Duplex.offset + priv::Duplex.size)) {
            ConstBytes inPriv = in.subspan(kPublicSize);
            Set(own.subspan(kPublicSize), priv::Duplex, Get(inPriv, priv::Duplex));
        }
    }
}

} // namespace

BOOL MergePublicFields(Bytes own, ConstBytes in) {
    if (Get(in, I16Field{pub::dmDeviceName.offset}) == 0) {
        return FALSE;
    }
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
        MergeDuplex(own, in);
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
    return TRUE;
}

BOOL MergePrinterDevmode(Bytes own, ConstBytes in) {
    if (in.empty()) {
        return TRUE;
    }
    if (own.size() < kDevmodeSize || in.size() < kPublicSize) {
        return FALSE;
    }
    own = own.first(kDevmodeSize);
    if (Get(in, I16Field{pub::dmDeviceName.offset}) == 0 ||
        static_cast<std::uint16_t>(Get(in, pub::dmSize)) != kPublicSize || GetDevmodeVersion(in) == 0 ||
        GetDevmodeVersion(own) == 0 || Get(in, pub::dmFields) == 0) {
        return FALSE;
    }
    MergePublicFields(own, in);
    const bool ownHasPrivate = static_cast<std::uint16_t>(Get(own, pub::dmDriverExtra)) == kPrivateSize;
    if (ownHasPrivate && in.size() >= kDevmodeSize && PrinterDevmode::FromBytes(in).IsFullFormat()) {
        Bytes ownPriv = own.subspan(kPublicSize);
        std::copy_n(in.begin() + kPublicSize, kPrivateSize, ownPriv.begin());
        ValidatePrivateDevmode(ownPriv);
    }
    // The sizes and versions we keep drive later copies: they are ours,
    // never what came in.
    StampOwnFormat(own);
    return TRUE;
}
