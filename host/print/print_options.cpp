#include "print_options.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <map>

#include "platform/text.h"

namespace zeruv_print {

const char* const kPrintUsage =
    "usage: zeruv-print [-p QUEUE] [options] (--test-page | IMAGE...)\n"
    "  IMAGE                 PGM, BMP or PNG file, one page each\n"
    "  --test-page           the built-in test page\n"
    "  -p, --printer QUEUE   print queue (default: the default printer)\n"
    "  --title TEXT          document name\n"
    "  --copies N  --collate on|off  --orientation portrait|landscape\n"
    "  --paper A4|A5|B5|Letter|Legal|Executive|ID  --duplex simplex|long|short\n"
    "  --quality DPI  --yresolution DPI  --scale PERCENT  --color mono|color\n"
    "  --source ID  --media ID\n"
    "  --help                print this and do nothing else\n"
    "Settings not given come from the queue's default device mode; copies outside\n"
    "what the queue prints, or a paper it does not list, are refused. The machine is\n"
    "the one in the folder ZERUV_MACHINE names (./machine when unset); only the\n"
    "main command (./scripts/run.sh) sets one up.\n";

namespace {

bool Number(const std::string& text, long low, long high, long& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// A whole number however large, held at the nearer end of a long beyond it.
bool WholeNumber(const std::string& text, long& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || end != text.data() + text.size()) return false;
    if (ec == std::errc::result_out_of_range) value = text[0] == '-' ? LONG_MIN : LONG_MAX;
    return ec == std::errc() || ec == std::errc::result_out_of_range;
}

struct Field {
    DWORD bit;
    long low, high; // the numbers taken; none when both are 0
    std::vector<std::pair<std::string, long>> names;
};

const std::map<std::string, Field>& Fields() {
    static const std::map<std::string, Field> fields{
        // Any whole count is read; the queue's own limits refuse it (FitsQueue).
        {"--copies", {DM_COPIES, 0, 0, {}}},
        {"--collate", {DM_COLLATE, 0, 0, {{"on", 1}, {"off", 0}}}},
        {"--orientation", {DM_ORIENTATION, 0, 0, {{"portrait", 1}, {"landscape", 2}}}},
        {"--paper",
         {DM_PAPERSIZE, 1, 32767,
          {{"A4", 9}, {"A5", 11}, {"B5", 13}, {"Letter", 1}, {"Legal", 5}, {"Executive", 7}}}},
        {"--duplex", {DM_DUPLEX, 0, 0, {{"simplex", 1}, {"long", 2}, {"short", 3}}}},
        {"--quality", {DM_PRINTQUALITY, 1, 32767, {}}},
        {"--yresolution", {DM_YRESOLUTION, 1, 32767, {}}},
        {"--scale", {DM_SCALE, 1, 1000, {}}},
        {"--color", {DM_COLOR, 0, 0, {{"mono", 1}, {"color", 2}}}},
        {"--source", {DM_DEFAULTSOURCE, 1, 32767, {}}},
    };
    return fields;
}

// "portrait or landscape", "1 to 1000", "A4, A5, ... or a paper number 1 to 32767".
std::string Takes(const Field& f, const char* numberIs) {
    std::string words;
    for (std::size_t i = 0; i < f.names.size(); ++i) {
        words += (i == 0 ? "" : i + 1 < f.names.size() || f.high != 0 ? ", " : " or ") + f.names[i].first;
    }
    if (f.high != 0) {
        words += std::string(words.empty() ? "" : " or ") + numberIs + std::to_string(f.low) + " to " +
                 std::to_string(f.high);
    }
    return words;
}

} // namespace

ParseResult ParsePrintOptions(const std::vector<std::string>& args, PrintOptions& o, std::string& message) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--test-page") {
            o.testPage = true;
            continue;
        }
        const auto f = Fields().find(a);
        const bool takesValue =
            a == "-p" || a == "--printer" || a == "--title" || a == "--media" || f != Fields().end();
        if (!takesValue) {
            if (a.size() > 1 && a[0] == '-') return message = "unknown option " + a, ParseResult::Malformed;
            o.images.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) return message = "option " + a + " needs a value", ParseResult::Malformed;
        const std::string& v = args[++i];
        long n = 0;
        if (a == "-p" || a == "--printer") {
            o.queue = platform::ToUtf16(v);
        } else if (a == "--title") {
            o.title = platform::ToUtf16(v);
        } else if (a == "--media") {
            if (!Number(v, 1, 0x7FFFFFFF, n))
                return message = "bad value for --media: " + v + " (a medium number 1 to 2147483647)",
                       ParseResult::ValueRefused;
            o.mediaType = static_cast<DWORD>(n);
        } else if (const Field& field = f->second; field.bit == DM_COPIES) {
            if (!WholeNumber(v, n))
                return message = "bad value for --copies: " + v + " (a whole number of copies)",
                       ParseResult::ValueRefused;
            o.fields.push_back({field.bit, n, v});
        } else {
            const auto named =
                std::find_if(field.names.begin(), field.names.end(), [&](const auto& p) { return p.first == v; });
            if (named != field.names.end()) {
                n = named->second;
            } else if (field.high == 0 || !Number(v, field.low, field.high, n)) {
                return message = "bad value for " + a + ": " + v + " (" +
                                 Takes(field, field.bit == DM_PAPERSIZE ? "a paper number " : "") + ")",
                       ParseResult::ValueRefused;
            }
            o.fields.push_back({field.bit, n, v});
        }
    }
    if (o.testPage == !o.images.empty())
        return message = "give either --test-page or image files", ParseResult::Malformed;
    return ParseResult::Taken;
}

void ApplyPrintOptions(const PrintOptions& o, DEVMODEW& dm) {
    for (const auto& [bit, number, typed] : o.fields) {
        const auto value = static_cast<SHORT>(number);
        switch (bit) {
        case DM_COPIES: dm.dmCopies = value; break;
        case DM_COLLATE: dm.dmCollate = value; break;
        case DM_ORIENTATION: dm.dmOrientation = value; break;
        case DM_PAPERSIZE:
            // The paper named says its size: a width and length left named
            // by the queue's device mode would override it.
            dm.dmPaperSize = value;
            dm.dmFields &= ~static_cast<DWORD>(DM_PAPERWIDTH | DM_PAPERLENGTH);
            break;
        case DM_DUPLEX: dm.dmDuplex = value; break;
        case DM_PRINTQUALITY: dm.dmPrintQuality = value; break;
        case DM_YRESOLUTION: dm.dmYResolution = value; break;
        case DM_SCALE: dm.dmScale = value; break;
        case DM_COLOR: dm.dmColor = value; break;
        case DM_DEFAULTSOURCE: dm.dmDefaultSource = value; break;
        }
        dm.dmFields |= bit;
    }
    if (o.mediaType) {
        dm.dmMediaType = *o.mediaType;
        dm.dmFields |= DM_MEDIATYPE;
    }
}

} // namespace zeruv_print
