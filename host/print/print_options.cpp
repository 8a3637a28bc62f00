#include "print_options.h"

#include <charconv>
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
    "Settings not given come from the queue's default device mode; more copies\n"
    "than the queue prints, or a paper it does not list, are refused. The machine is\n"
    "the one in the folder ZERUV_MACHINE names (./machine when unset); only the\n"
    "main command (./scripts/run.sh) sets one up.\n";

namespace {

bool Number(const std::string& text, long low, long high, long& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

struct Field {
    DWORD bit;
    long low, high;
    std::map<std::string, long> names;
};

const std::map<std::string, Field>& Fields() {
    static const std::map<std::string, Field> fields{
        {"--copies", {DM_COPIES, 1, 9999, {}}},
        {"--collate", {DM_COLLATE, 0, 1, {{"off", 0}, {"on", 1}}}},
        {"--orientation", {DM_ORIENTATION, 1, 2, {{"portrait", 1}, {"landscape", 2}}}},
        {"--paper",
         {DM_PAPERSIZE, 1, 32767,
          {{"Letter", 1}, {"Legal", 5}, {"Executive", 7}, {"A4", 9}, {"A5", 11}, {"B5", 13}}}},
        {"--duplex", {DM_DUPLEX, 1, 3, {{"simplex", 1}, {"long", 2}, {"short", 3}}}},
        {"--quality", {DM_PRINTQUALITY, 1, 32767, {}}},
        {"--yresolution", {DM_YRESOLUTION, 1, 32767, {}}},
        {"--scale", {DM_SCALE, 1, 1000, {}}},
        {"--color", {DM_COLOR, 1, 2, {{"mono", 1}, {"color", 2}}}},
        {"--source", {DM_DEFAULTSOURCE, 1, 32767, {}}},
    };
    return fields;
}

} // namespace

bool ParsePrintOptions(const std::vector<std::string>& args, PrintOptions& o, std::string& message) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return message = "option " + a + " needs a value", false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--test-page") {
            o.testPage = true;
        } else if (a == "-p" || a == "--printer") {
            if (!value(v)) return false;
            o.queue = platform::ToUtf16(v);
        } else if (a == "--title") {
            if (!value(v)) return false;
            o.title = platform::ToUtf16(v);
        } else if (a == "--media") {
            long n;
            if (!value(v)) return false;
            if (!Number(v, 1, 0x7FFFFFFF, n)) return message = "bad value for --media: " + v, false;
            o.mediaType = static_cast<DWORD>(n);
        } else if (auto f = Fields().find(a); f != Fields().end()) {
            if (!value(v)) return false;
            long n;
            auto named = f->second.names.find(v);
            if (named != f->second.names.end())
                n = named->second;
            else if (!Number(v, f->second.low, f->second.high, n))
                return message = "bad value for " + a + ": " + v, false;
            o.fields.emplace_back(f->second.bit, static_cast<SHORT>(n));
        } else if (a.size() > 1 && a[0] == '-') {
            return message = "unknown option " + a, false;
        } else {
            o.images.push_back(a);
        }
    }
    if (o.testPage == !o.images.empty()) return message = "give either --test-page or image files", false;
    return true;
}

void ApplyPrintOptions(const PrintOptions& o, DEVMODEW& dm) {
    for (auto [bit, value] : o.fields) {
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
