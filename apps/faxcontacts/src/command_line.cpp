#include "command_line.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "faxcontacts_globals.h"
#include "platform/codepages.h"

namespace {

constexpr std::u16string_view kSeparator = u" -";
constexpr int kFieldCount = 5;

// Positions of every " -", each search starting one past the previous blank.
std::vector<std::size_t> Separators(std::u16string_view line) {
    std::vector<std::size_t> at;
    for (std::size_t p = line.find(kSeparator); p != std::u16string_view::npos; p = line.find(kSeparator, p + 1))
        at.push_back(p);
    return at;
}

} // namespace

int ReadDecimalField(std::u16string_view field) {
    // Read as strtol reads it, without a trip through the code page: the
    // phone list sorts by it.
    std::size_t i = 0;
    while (i < field.size() && (field[i] == u' ' || (field[i] >= u'\t' && field[i] <= u'\r')))
        ++i;
    bool negative = i < field.size() && field[i] == u'-';
    if (i < field.size() && (field[i] == u'-' || field[i] == u'+'))
        ++i;
    long long value = 0;
    for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (field[i] - u'0'), static_cast<long long>(INT_MAX) + 1);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

FaxContactsArgs ParseFaxContactsCommandLine(std::u16string_view line) {
    std::vector<std::size_t> seps = Separators(line);
    // Field i runs from seps[first + i] + 2 to the next separator used.
    std::vector<std::size_t> starts, ends;
    if (seps.size() >= kFieldCount) {
        starts.push_back(seps.front() + kSeparator.size());
        for (std::size_t i = seps.size() - (kFieldCount - 1); i < seps.size(); ++i) {
            ends.push_back(seps[i]);
            starts.push_back(seps[i] + kSeparator.size());
        }
    } else {
        for (std::size_t i = 0; i < seps.size(); ++i) {
            if (i > 0)
                ends.push_back(seps[i]);
            starts.push_back(seps[i] + kSeparator.size());
        }
    }
    ends.push_back(line.size());

    FaxContactsArgs args;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        std::u16string_view field = line.substr(starts[i], ends[i] - starts[i]);
        switch (i) {
        case 0: args.printerName = field; break;
        case 1: args.faxResolution = ReadDecimalField(field); break;
        case 2: args.faxPaper = ReadDecimalField(field); break;
        case 3: args.jobId = field; break;
        case 4: args.deviceAddress = field; break;
        }
    }
    // A host or address merely containing the letters is a network printer.
    args.linkType = args.deviceAddress == u"USB" ? kLinkUsb : kLinkTcp;
    return args;
}

void ApplyFaxContactsArgs(const FaxContactsArgs& args) {
    g_strPrinterName = args.printerName;
    g_nFaxResolution = args.faxResolution;
    g_nFaxPaper = args.faxPaper;
    g_strJobId = args.jobId;
    g_strDeviceAddress = args.deviceAddress;
    g_nLinkType = args.linkType;
}

int FaxJobNumber() { return ReadDecimalField(g_strJobId); }
