#include "pages/paper/paper_rules.h"

#include <algorithm>
#include <array>

#include "devmode/devmode_rules.h"
#include "model/paper_table.h"
#include "platform/format.h"
#include "resources/printprops_ids.h"

namespace {

constexpr std::array kManualOnlyPapers = {37, 27, 28, 20, 43, 31, 270};
constexpr std::array kDuplexRefusingMedia = {261, 286, 259, 289, 2};
// Papers whose source tip says they go through the manual feed.
constexpr std::array kManualTipPapers = {20, 27, 28, 31, 37, 43, 270, 276, 277, 278, 279, 280};

constexpr unsigned kTipDuplexForbidsMedia = IDS_TIP_DUPLEX_MEDIA;
constexpr unsigned kTipMediaForcesManual = IDS_TIP_MEDIA_MANUAL;
constexpr unsigned kTipJoin = IDS_TIP_AND;
constexpr unsigned kTipPaperForcesManual = IDS_TIP_PAPER_MANUAL;
constexpr unsigned kTipFeedOnlyA5 = IDS_TIP_FEED_A5;

template <class Table> bool Contains(const Table& table, int value) {
    return std::find(table.begin(), table.end(), value) != table.end();
}

// "%d.%02d" of a whole number of hundredths (or "%d.%01d" of tenths).
std::u16string Scaled(int whole, int scale, bool decimalComma) {
    const int digits = scale == 100 ? 2 : 1;
    const std::u16string format = platform::Format(u"%%d%s%%0%dd", decimalComma ? u"," : u".", digits);
    return platform::Format(format, whole / scale, whole % scale);
}

} // namespace

bool IsManualOnlyPaper(int paperId) { return Contains(kManualOnlyPapers, paperId); }

bool ForcesManualFeed(int paperId, int mediaType) { return IsManualOnlyPaper(paperId) || mediaType != kMediaPlain; }

bool RefusesDuplex(int mediaType) { return Contains(kDuplexRefusingMedia, mediaType); }

bool DuplexAvailable(int paperId, int mediaType) {
    return mediaType == kMediaPlain && !devmode::IsOneSidedPaper(paperId);
}

bool FeedDirectionSelectable(int paperId) { return paperId == kPaperA5; }

int LocaleDefaultPaper(bool metric) { return metric ? kPaperA4 : kPaperLetter; }

int PaperListPosition(int paperId, std::span<const CustomPaper> custom) {
    const auto fixed = PaperTable();
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        if (fixed[i].id == paperId) {
            return static_cast<int>(i);
        }
    }
    for (std::size_t i = 0; i < custom.size(); ++i) {
        if (custom[i].id == paperId) {
            return static_cast<int>(fixed.size() + i);
        }
    }
    return -1;
}

std::u16string CustomPaperListText(const CustomPaper& paper, std::u16string_view millimetreName,
                                   std::u16string_view inchName, bool decimalComma) {
    // A damaged record's negative size is shown as nothing rather than as "-0.-5".
    const int width = std::max<int>(paper.width, 0);
    int length = std::max<int>(paper.length, 0);
    std::u16string size;
    if (paper.unit == static_cast<std::int32_t>(PaperUnit::Inches)) {
        // 356 mm (8,409 pixels and more) is the longest paper: it reads 14.00 inches.
        if (length >= 8409) {
            length = 8402;
        }
        const int w = static_cast<int>(width * 100 / 600.0 + 0.5);
        const int l = static_cast<int>(length * 100 / 600.0 + 0.5);
        size = Scaled(w, 100, decimalComma) + u" × " + Scaled(l, 100, decimalComma) + u" " + std::u16string(inchName);
    } else {
        const int w = static_cast<int>(width * 10 * 25.4 / 600 + 0.5);
        const int l = static_cast<int>(length * 10 * 25.4 / 600 + 0.5);
        size = Scaled(w, 10, decimalComma) + u" × " + Scaled(l, 10, decimalComma) + u" " +
               std::u16string(millimetreName);
    }
    std::u16string text = paper.name + u"(" + size + u")";
    if (text.size() > 255) {
        text.resize(255);
    }
    return text;
}

std::vector<unsigned> MediaTipIds(int duplex) {
    if (duplex != kDuplexSimplex) {
        return {kTipDuplexForbidsMedia};
    }
    return {};
}

std::vector<unsigned> SourceTipIds(int paperId, int mediaType) {
    const bool manualPaper = Contains(kManualTipPapers, paperId);
    if (mediaType != kMediaPlain) {
        if (manualPaper) {
            return {kTipMediaForcesManual, kTipJoin, kTipPaperForcesManual};
        }
        return {kTipMediaForcesManual};
    }
    if (manualPaper) {
        return {kTipPaperForcesManual};
    }
    return {};
}

std::vector<unsigned> FeedTipIds(int paperId) {
    if (paperId != kPaperA5) {
        return {kTipFeedOnlyA5};
    }
    return {};
}
