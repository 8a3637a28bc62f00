#include "setup_discovery/found_printers.h"

#include <algorithm>
#include <set>

#include "platform/debug_log.h"
#include "platform/format.h"
#include "setup_discovery/search_settings.h"
#include "setup_engine/printer_ports.h"

namespace {

constexpr std::u16string_view kLinkLocalPrefix = u"169.254";

bool IsLinkLocal(std::u16string_view address) { return AddressPrefix(address) == kLinkLocalPrefix; }

template <class Keep> void KeepOnly(NetPrinterList& records, Keep keep) {
    records.erase(std::remove_if(records.begin(), records.end(), [&](const NetPrinterRecord& r) { return !keep(r); }),
                  records.end());
}

} // namespace

void RemoveDuplicateAddresses(NetPrinterList& records) {
    std::set<std::u16string> seen; // copies: the records move while they are walked
    KeepOnly(records, [&](const NetPrinterRecord& r) { return seen.emplace(r.address).second; });
}

std::u16string_view AddressPrefix(std::u16string_view address) {
    const std::size_t first = address.find(u'.');
    if (first == std::u16string_view::npos)
        return address;
    return address.substr(0, address.find(u'.', first + 1));
}

void KeepAnsweringPrinters(NetPrinterList& records, std::u16string_view machineAddress, bool ipv6Only,
                           const PingFunction& ping) {
    const bool linkLocalMachine = IsLinkLocal(machineAddress);
    if (records.empty() || (!linkLocalMachine && ipv6Only))
        return;
    const auto pinged = [&](const NetPrinterRecord& r) { return linkLocalMachine || IsLinkLocal(r.address); };
    std::vector<std::u16string> addresses;
    for (const NetPrinterRecord& r : records)
        if (pinged(r))
            addresses.emplace_back(r.address);
    if (addresses.empty())
        return;
    const std::vector<bool> answers = ping(addresses);
    std::size_t next = 0;
    KeepOnly(records, [&](const NetPrinterRecord& r) {
        if (!pinged(r))
            return true;
        const bool answered = next < answers.size() && answers[next];
        ++next;
        if (linkLocalMachine)
            OutputDebugStringW(answered ? u"ping sucess" : u"ping error");
        return answered;
    });
}

void AssignQueueNames(NetPrinterList& records) {
    int counter = 0;
    for (NetPrinterRecord& record : records) {
        const std::u16string name = GetUniquePrinterName(ReadQueueBaseName(record.queueName), counter);
        platform::CopyTruncated(name, record.queueName, kNetRecordChars);
        ++counter;
    }
}
