#include "pages/watermark/watermark_names.h"

#include <algorithm>
#include <climits>

#include "pages/framework/field_text.h"
#include "platform/format.h"

using namespace devmode;

namespace {

constexpr std::size_t kNameChars = 31;
constexpr int kMaxSuffix = 31;
constexpr int kMinAngle = -90;
constexpr int kMaxAngle = 90;

std::u16string Cut(std::u16string_view text) { return std::u16string(text.substr(0, kNameChars)); }

int IdOf(const WatermarkRecord& r) { return Get(r, wm::Id); }

} // namespace

std::u16string MakeWatermarkName(const std::vector<WatermarkRecord>& stored, bool editMode, int ownId,
                                 std::u16string_view text) {
    auto isOwn = [&](const WatermarkRecord& r) { return editMode && IdOf(r) == ownId; };
    if (editMode && stored.size() > 1) {
        auto own = std::find_if(stored.begin(), stored.end(), isOwn);
        if (own != stored.end() && Get(*own, wm::Text) == text)
            return Get(*own, wm::Name);
    }
    const bool taken = std::any_of(stored.begin(), stored.end(),
                                   [&](const WatermarkRecord& r) { return !isOwn(r) && Get(r, wm::Name) == text; });
    if (!taken)
        return Cut(text);
    for (int n = 1; n <= kMaxSuffix; ++n) {
        std::u16string candidate = Cut(platform::Format(u"%s~%d", std::u16string(text), n));
        if (std::none_of(stored.begin(), stored.end(),
                         [&](const WatermarkRecord& r) { return !isOwn(r) && Get(r, wm::Name) == candidate; }))
            return candidate;
    }
    return Cut(text);
}

int CheckWatermarkName(const std::vector<WatermarkRecord>& stored, bool editMode, int ownId,
                       std::u16string_view name, std::u16string_view newName) {
    if (name.empty())
        return -2;
    if (name == newName)
        return -1;
    for (const auto& r : stored) {
        if (Get(r, wm::Name) == name && !(editMode && IdOf(r) == ownId))
            return -3;
    }
    return 1;
}

int LeadingInt(std::u16string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - u'0'), static_cast<long long>(INT_MAX) + 1);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

AngleTyping CheckAngleTyping(std::u16string_view text) {
    AngleTyping result;
    if (text.empty())
        return result;
    const int value = LeadingInt(text);
    if (value != 0) {
        result.setsAngle = true;
        result.angle = std::clamp(value, kMinAngle, kMaxAngle);
        return result;
    }
    if (text == u"0" || text == u"-") {
        result.setsAngle = true;
        return result;
    }
    result.replacesText = true;
    if (text == u"--" || text == u"---") {
        result.setsAngle = true;
        result.text = u"-";
    }
    return result;
}

int AngleOnLeave(std::u16string_view text) {
    if (text.empty())
        return kMinAngle;
    return std::clamp(LeadingInt(text), kMinAngle, kMaxAngle);
}
