#include "queue_limits.h"

#include <algorithm>
#include <vector>

#include "platform/printer_interface.h"
#include "platform/text.h"

namespace zeruv_print {
namespace {

constexpr std::size_t kPaperNameChars = 64;

std::string Quoted(const std::u16string& queue) { return "'" + platform::ToUtf8(queue) + "'"; }

// "1 Letter, 9 A4, ..." of what DC_PAPERS and DC_PAPERNAMES list.
std::string PaperList(const std::u16string& queue, const std::vector<WORD>& papers) {
    std::vector<WCHAR> names(papers.size() * kPaperNameChars, u'\0');
    const bool named = DeviceCapabilitiesW(queue.c_str(), nullptr, DC_PAPERNAMES, names.data(), nullptr) ==
                       static_cast<int>(papers.size());
    std::string list;
    for (std::size_t i = 0; i < papers.size(); ++i) {
        list += (i ? ", " : "") + std::to_string(papers[i]);
        if (named) {
            const WCHAR* name = names.data() + i * kPaperNameChars;
            list += " " + platform::ToUtf8(std::u16string(name, std::find(name, name + kPaperNameChars, u'\0')));
        }
    }
    return list;
}

// Copies a device mode holds, when the queue does not say how many it prints.
constexpr long kMostCopiesHeld = 32767;

bool CopiesFit(long copies, const std::string& typed, const std::u16string& queue, std::string& message) {
    const int most = DeviceCapabilitiesW(queue.c_str(), nullptr, DC_COPIES, nullptr, nullptr);
    const long high = most >= 1 ? most : kMostCopiesHeld;
    if (copies >= 1 && copies <= high) return true;
    message = "bad value for --copies: " + typed + " (" +
              (most < 1 ? "1 to " + std::to_string(high) + " copies"
               : most == 1 ? "queue " + Quoted(queue) + " prints one copy only"
                           : "queue " + Quoted(queue) + " prints 1 to " + std::to_string(most) + " copies") +
              ")";
    return false;
}

bool PaperFits(long paper, const std::string& typed, const std::u16string& queue, std::string& message) {
    const int count = DeviceCapabilitiesW(queue.c_str(), nullptr, DC_PAPERS, nullptr, nullptr);
    if (count < 1) return true;
    std::vector<WORD> papers(static_cast<std::size_t>(count));
    if (DeviceCapabilitiesW(queue.c_str(), nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(papers.data()), nullptr) !=
        count)
        return true;
    if (std::find(papers.begin(), papers.end(), static_cast<WORD>(paper)) != papers.end()) return true;
    message = "bad value for --paper: " + typed + " (queue " + Quoted(queue) +
              " has no such paper; its papers: " + PaperList(queue, papers) + ")";
    return false;
}

} // namespace

bool FitsQueue(const PrintOptions& options, const std::u16string& queue, std::string& message) {
    for (const auto& [bit, value, typed] : options.fields) {
        if (bit == DM_COPIES && !CopiesFit(value, typed, queue, message)) return false;
        if (bit == DM_PAPERSIZE && !PaperFits(value, typed, queue, message)) return false;
    }
    return true;
}

} // namespace zeruv_print
