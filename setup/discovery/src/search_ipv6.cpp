// The SLP multicast search over IPv6, used when the IPv4 search found nothing.
#include <memory>
#include <set>
#include <string>

#include "platform/clock.h"
#include "platform/codepages.h"
#include "search_socket.h"
#include "setup_discovery/discovery_requests.h"
#include "setup_discovery/local_network.h"
#include "setup_discovery/model_match.h"
#include "setup_discovery/network_search.h"
#include "setup_discovery/search_settings.h"
#include "setup_discovery/slp_replies.h"

namespace {

// Devices need a while after the link comes up before they answer.
constexpr DWORD kIpv6StartDelayMs = 7000;

void SearchOverIPv6(NetPrinterList& list, std::u16string_view model, const std::u16string& modelText,
                    const SearchLimits& limits) {
    addrinfo hints{};
    hints.ai_family = AF_INET6;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo("FF02::116", "427", &hints, &found) != 0)
        return;
    const AddrInfoPtr group(found);
    auto s = std::make_unique<SearchSocket>(group->ai_family, group->ai_socktype, group->ai_protocol);
    if (!s->Valid() || !Pause(limits, kIpv6StartDelayMs))
        return;
    SearchReceiver receiver(limits);
    receiver.Add(std::move(s));
    receiver.Socket(0).SendTo(BuildSlpAttrRequest(), group->ai_addr, static_cast<int>(group->ai_addrlen));
    std::set<std::string> heard;    // senders of a device's answer
    std::set<std::string> recorded; // a device already listed is dropped as it comes
    // The device's IPv4 address comes from its answer, not from the sender.
    ReceiveUntilSilent(receiver, [&](const Arrival& a) {
        const std::optional<SlpDevice> device = ReadSlpDevice(a.datagram.bytes(), kSlpMinimumReplyIPv6, true);
        if (!device)
            return false;
        if (SlpModelMatches(device->model, modelText) && recorded.insert(device->address).second)
            list.push_back(MakeNetPrinterRecord(model, platform::AnsiToWide(device->address),
                                                platform::AnsiToWide(device->printerName)));
        return heard.insert(SenderKey(a.from)).second;
    });
}

} // namespace

void SearchPrintersIPv6(NetPrinterList& list, std::u16string_view model, const SearchLimits& limits) {
    list.clear();
    const std::u16string modelText = ReadNetModelText(model);
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return;
    SearchOverIPv6(list, model, modelText, limits);
    WSACleanup();
}
