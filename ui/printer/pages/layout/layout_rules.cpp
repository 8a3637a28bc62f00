/*
 * Holds the Layout page's decisions over the working device mode, with no window code. Fixed
 * tables give the pages-per-sheet and order lists, with item data that maps list positions to
 * MultipleUp and PageOrder values. ChoosePagesPerSheet checks a new value against duplex,
 * watermark, negative image and zoom before writing MultipleUp, PageBorder and PageOrder.
 * ChooseOrientation writes dmOrientation and resets the 2-up order. ZoomTipText and
 * ParseScaleOnLeave serve the zoom field.
 */
#include "pages/layout/layout_rules.h"
#include "pages/framework/setting_values.h"

#include <cstdlib>
#include <string>

#include "devmode/devmode_layout.h"
#include "model/public_values.h"
#include "model/res_string.h"
#include "platform/records.h"
#include "platform/text.h"

namespace printprops {
namespace {

using namespace devmode;

// Position 0 is one page (data 1) and the poster comes last; the page reads positions and values
// through the functions below.
constexpr ListEntry kPagesPerSheet[] = {{195, 1}, {143, 2}, {144, 4}, {145, 9}, {147, kPoster}};
// Both 2-up entries carry data 0; PageOrderAt uses the list position itself as PageOrder 0 or 1.
constexpr ListEntry kTwoUpPortrait[] = {{154, 0}, {155, 0}};
constexpr ListEntry kTwoUpLandscape[] = {{410, 0}, {412, 0}};
// The entries for 4- and 9-up carry PageOrder 2 to 5, in list order.
constexpr ListEntry kFourOrders[] = {{150, 2}, {151, 3}, {152, 4}, {153, 5}};

constexpr UINT kPosterDuplexText = 5032;
constexpr UINT kPosterWatermarkText = 2068;
constexpr UINT kNegativeText = 5048;
constexpr UINT kPosterZoomText = 5045;
constexpr UINT kZoomText = 5044;
constexpr UINT kNegativeTipText = 5047;
constexpr UINT kNUpTipText = 5043;
// Public duplex 2, 3 or 5, or manual duplex kept privately.
bool IsTwoSided(SettingsAccess& settings) {
    // A public duplex that cannot be read counts as 1, which is not two-sided. The private value
    // counts only when it was read.
    const SHORT duplex = PublicValue(settings, DM_DUPLEX, 1);
    bool ok = true;
    const int16_t privateDuplex = PrivateShort(settings, "Duplex", &ok);
    return duplex == 2 || duplex == 3 || duplex == 5 || (ok && privateDuplex == 5);
}

bool HasWatermark(const SettingsAccess& settings) {
    const ConstBytes record = Get(ConstBytes(settings.privatePart), priv::WatermarkData);
    // A watermark record whose Id is above zero counts as a watermark.
    return Get(record, wm::Id) > 0;
}

} // namespace

std::span<const ListEntry> PagesPerSheetEntries() { return kPagesPerSheet; }

int PagesPerSheetPosition(int multipleUp) {
    // The search starts at 1, so MultipleUp 1 and any unlisted value both give position 0. For
    // example, 9 gives position 3.
    for (std::size_t i = 1; i < std::size(kPagesPerSheet); ++i) {
        if (kPagesPerSheet[i].data == multipleUp)
            return static_cast<int>(i);
    }
    return 0;
}

int PagesPerSheetAt(int position) {
    if (position < 0 || position >= static_cast<int>(std::size(kPagesPerSheet)))
        return 1;
    return kPagesPerSheet[position].data;
}

// Every value other than 2, including 1 and the poster, gets the four orders.
std::span<const ListEntry> OrderEntries(int multipleUp, int orientation) {
    if (multipleUp == 2)
        return orientation == DMORIENT_LANDSCAPE ? std::span<const ListEntry>(kTwoUpLandscape)
                                                 : std::span<const ListEntry>(kTwoUpPortrait);
    return kFourOrders;
}

int OrderPosition(int multipleUp, int pageOrder) {
    if (multipleUp == 2)
        return pageOrder == 0 || pageOrder == 1 ? pageOrder : -1;
    // For example, PageOrder 5 gives position 3, and PageOrder 1 outside 2-up gives -1.
    return pageOrder >= 2 && pageOrder <= 5 ? pageOrder - 2 : -1;
}

int PageOrderAt(int multipleUp, int position) {
    // Portrait is passed only for the entry count, which is the same for both 2-up lists.
    const auto entries = OrderEntries(multipleUp, DMORIENT_PORTRAIT);
    if (position < 0 || position >= static_cast<int>(entries.size()))
        return -1;
    return multipleUp == 2 ? position : entries[static_cast<std::size_t>(position)].data;
}

// 2, 4 and 9 qualify; 1 and the poster (22) do not.
bool UsesOrderAndBorder(int multipleUp) { return multipleUp >= 2 && multipleUp <= 20; }

bool IsZoomEditable(int multipleUp, int negative) { return multipleUp <= 1 && negative == 0; }

// The checks run in a fixed order: read the current value, handle a poster conflict with two-sided
// printing or a watermark, refuse the negative image, refuse a zoom other than 100, skip the
// current value, and only then write. duplexAvailable is set before the negative and zoom checks,
// so those outcomes carry it as well.
PagesPerSheetResult ChoosePagesPerSheet(SettingsAccess& settings, int value) {
    PagesPerSheetResult result;
    bool ok = true;
    const int16_t current = PrivateShort(settings, "MultipleUp", &ok);
    // If MultipleUp cannot be read, the default result is returned, whose outcome is Failed.
    if (!ok)
        return result;
    if (value == kPoster) {
        if (IsTwoSided(settings)) {
            // The && chain stops at the first failed write and reports Failed; the message id is
            // set either way.
            result.outcome = SetPrivateShort(settings, "MultipleUp", 1) && SetPrivateShort(settings, "PageBorder", 0) &&
                                     SetPrivateShort(settings, "PageOrder", 0)
                                 ? PagesPerSheetOutcome::PosterDuplex
                                 : PagesPerSheetOutcome::Failed;
            result.messageId = kPosterDuplexText;
            return result;
        }
        if (HasWatermark(settings)) {
            result.outcome = PagesPerSheetOutcome::PosterWatermark;
            result.messageId = kPosterWatermarkText;
            return result;
        }
        result.duplexAvailable = 0;
    } else {
        result.duplexAvailable = 1;
    }
    const int16_t negative = PrivateShort(settings, "Negative", &ok);
    // The negative image allows only one page per sheet and the poster. For example, Negative 1
    // with value 4 gives the Negative outcome.
    if (ok && negative == 1 && value != 1 && value != kPoster) {
        result.outcome = PagesPerSheetOutcome::Negative;
        result.messageId = kNegativeText;
        return result;
    }
    // Unlike the negative check, this one refuses the poster too. Zoom 150 with value 4 gives
    // message 5044, and with the poster 5045.
    if (Get(ConstBytes(settings.privatePart), priv::Zoom) != 100 && value != 1) {
        result.outcome = PagesPerSheetOutcome::Zoom;
        result.messageId = value == kPoster ? kPosterZoomText : kZoomText;
        return result;
    }
    // This comes after the conflict checks, so choosing the value already set can still show a
    // warning.
    if (value == current) {
        result.outcome = PagesPerSheetOutcome::Unchanged;
        return result;
    }
    bool written = SetPrivateShort(settings, "MultipleUp", static_cast<int16_t>(value));
    // For 2, 4 and 9 the current border is kept.
    if (value == 1 || value == kPoster)
        written = written && SetPrivateShort(settings, "PageBorder", 0);
    // The order list is refilled with its first entry selected.
    const int16_t order = static_cast<int16_t>(value == 4 || value == 9 ? 2 : 0);
    written = written && SetPrivateShort(settings, "PageOrder", order);
    result.outcome = written ? PagesPerSheetOutcome::Accepted : PagesPerSheetOutcome::Failed;
    return result;
}

bool ChooseOrientation(SettingsAccess& settings, int orientation) {
    SHORT current = 1;
    // If the orientation cannot be read, nothing is written and false is returned.
    if (FAILED(GetPublicValue(&settings, DM_ORIENTATION, &current)) || current == orientation)
        return false;
    SetPublicValue(&settings, DM_ORIENTATION, static_cast<SHORT>(orientation));
    bool ok = true;
    // The two 2-up order lists differ by orientation, so PageOrder goes back to the first entry.
    if (PrivateShort(settings, "MultipleUp", &ok) == 2 && ok)
        SetPrivateShort(settings, "PageOrder", 0);
    return true;
}

std::u16string ZoomTipText(HINSTANCE library, const SettingsAccess& settings) {
    bool ok = true;
    const bool negative = PrivateShort(settings, "Negative", &ok) == 1 && ok;
    ok = true;
    const int16_t multipleUp = PrivateShort(settings, "MultipleUp", &ok);
    std::u16string text;
    // The negative-image part comes first, then the pages-per-sheet part.
    if (negative)
        AppendTipPart(text, library, kNegativeTipText);
    // The poster (22) also adds the pages-per-sheet part.
    if (ok && multipleUp != 1)
        AppendTipPart(text, library, kNUpTipText);
    // Text longer than kTipChars - 1 characters is cut to that length.
    return text.substr(0, kTipChars - 1);
}

int ParseScaleOnLeave(std::u16string_view text) {
    if (text.empty())
        return -1;
    // Not a plain number: its leading decimal number counts, as the C library reads it.
    const std::string narrow = platform::ToUtf8(std::u16string(text.substr(0, 20)));
    const long value = std::strtol(narrow.c_str(), nullptr, 10);
    return value >= 25 && value <= 400 ? static_cast<int>(value) : -1;
}

} // namespace printprops
