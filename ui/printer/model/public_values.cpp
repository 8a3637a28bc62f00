/*
 * Reads and writes device mode settings selected by a dmFields bit, working directly on the
 * context's public and private byte spans. Reads of range-checked fields repair a bad stored value
 * in place, so a read can change the working device mode. Writes store the caller's value
 * unchecked, with two exceptions handled in the switch: the scale, which goes to both the public
 * and private copies, and a few pseudo-bits.
 */
#include "model/public_values.h"

#include "devmode/devmode_layout.h"
#include "platform/records.h"
#include "platform/text.h"

using namespace devmode;

namespace {

// The value when lo <= value <= hi; else `repair`, stored back.
SHORT Checked(Bytes rec, I16Field f, int lo, int hi, SHORT repair) {
    // For example, with lo 0 and hi 2, a stored orientation of 5 is overwritten with the repair
    // value 1, and 1 is returned.
    const SHORT v = Get(rec, f);
    if (v >= lo && v <= hi) {
        return v;
    }
    Set(rec, f, repair);
    return repair;
}

// Used only by SetPublicValue. It covers DM_PRINTQUALITY, DM_COLOR and DM_YRESOLUTION, which
// GetPublicValue does not read back, so getting those bits leaves `value` untouched.
const I16Field* PlainField(DWORD bit) {
    switch (bit) {
    case DM_ORIENTATION: return &pub::dmOrientation;
    case DM_PAPERSIZE: return &pub::dmPaperSize;
    case DM_PAPERLENGTH: return &pub::dmPaperLength;
    case DM_PAPERWIDTH: return &pub::dmPaperWidth;
    case DM_COPIES: return &pub::dmCopies;
    case DM_DEFAULTSOURCE: return &pub::dmDefaultSource;
    case DM_PRINTQUALITY: return &pub::dmPrintQuality;
    case DM_COLOR: return &pub::dmColor;
    case DM_DUPLEX: return &pub::dmDuplex;
    case DM_YRESOLUTION: return &pub::dmYResolution;
    case DM_COLLATE: return &pub::dmCollate;
    default: return nullptr;
    }
}

} // namespace

HRESULT GetPublicValue(SettingsAccess* ctx, DWORD bit, SHORT* value) {
    // A public part shorter than kPublicSize is answered like a missing context.
    if (ctx == nullptr || value == nullptr || ctx->publicPart.size() < kPublicSize) {
        return E_PENDING;
    }
    Bytes p = ctx->publicPart;
    constexpr int kMaxShort = 0x7FFF;
    switch (bit) {
    case DM_ORIENTATION: *value = Checked(p, pub::dmOrientation, 0, 2, 1); break;
    case DM_PAPERSIZE: *value = Get(p, pub::dmPaperSize); break;
    case DM_PAPERLENGTH: *value = Get(p, pub::dmPaperLength); break;
    case DM_PAPERWIDTH: *value = Get(p, pub::dmPaperWidth); break;
    case DM_SCALE: *value = 100; break; // the pages scale through the private zoom
    case DM_COPIES: *value = Checked(p, pub::dmCopies, 1, 999, 1); break;
    case DM_DEFAULTSOURCE: *value = Get(p, pub::dmDefaultSource); break;
    case DM_DUPLEX: *value = Checked(p, pub::dmDuplex, 1, 5, 1); break;
    // Only negative stored values are repaired here, to 0.
    case DM_COLLATE: *value = Checked(p, pub::dmCollate, 0, kMaxShort, 0); break;
    case kOppositeBit:
        // A short private part leaves `value` untouched but still answers S_OK.
        if (ctx->privatePart.size() >= kPrivateSize) {
            *value = Checked(ctx->privatePart, priv::Opposite, 0, kMaxShort, 0);
        }
        break;
    case DM_MEDIATYPE: {
        const DWORD media = Get(p, pub::dmMediaType);
        // dmMediaType is 32-bit; anything outside 1 to 289 is reset to 1 in the device mode before
        // it could be narrowed to a SHORT.
        if (media >= 1 && media <= 289) {
            *value = static_cast<SHORT>(media);
        } else {
            Set(p, pub::dmMediaType, 1u);
            *value = 1;
        }
        break;
    }
    default: break;
    }
    return S_OK;
}

HRESULT SetPublicValue(SettingsAccess* ctx, DWORD bit, SHORT value, LPCWSTR text) {
    if (ctx == nullptr || ctx->publicPart.size() < kPublicSize) {
        return E_PENDING;
    }
    Bytes p = ctx->publicPart;
    // The plain fields are handled before the switch, so the switch never sees those bits, and
    // their values are stored without a range check.
    if (const I16Field* f = PlainField(bit)) {
        Set(p, *f, value);
        return S_OK;
    }
    switch (bit) {
    case DM_SCALE:
        // Both copies of the scale stay equal.
        if (ctx->privatePart.size() < kPrivateSize) {
            return E_FAIL;
        }
        Set(p, pub::dmScale, value);
        Set(ctx->privatePart, priv::Zoom, value);
        return S_OK;
    case kPaperFieldsBit:
        Set(p, pub::dmFields, Get(p, pub::dmFields) | DM_FORMNAME | DM_PAPERLENGTH | DM_PAPERWIDTH);
        return S_OK;
    case DM_FORMNAME:
        if (text == nullptr) {
            return E_INVALIDARG;
        }
        // The length is bounded by CCHFORMNAME, so a text without a terminator in that range is
        // cut there.
        Set(p, pub::dmFormName, std::u16string_view(text, platform::WideLength(text, CCHFORMNAME)));
        return S_OK;
    case kOppositeBit:
        if (ctx->privatePart.size() < kPrivateSize) {
            return E_FAIL;
        }
        Set(ctx->privatePart, priv::Opposite, value);
        return S_OK;
    case DM_MEDIATYPE:
        // The SHORT is sign-extended, so a value of -1 is stored as 0xFFFFFFFF.
        Set(p, pub::dmMediaType, static_cast<DWORD>(static_cast<LONG>(value)));
        return S_OK;
    default:
        return E_FAIL;
    }
}
