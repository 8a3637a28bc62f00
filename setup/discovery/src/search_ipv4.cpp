// The broadcast search on the local IPv4 interfaces, all of them at once:
// one socket per interface, every one heard in the same receive loop.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/codepages.h"
#include "search_socket.h"
#include "setup_discovery/discovery_requests.h"
#include "setup_discovery/local_network.h"
#include "setup_discovery/model_match.h"
#include "setup_discovery/network_search.h"
#include "setup_discovery/search_settings.h"
#include "setup_discovery/slp_replies.h"
#include "setup_discovery/snmp_replies.h"
#include "setup_discovery/snmp_responders.h"

namespace {

constexpr USHORT kSnmpPort = 161;
constexpr USHORT kSlpPort = 427;
// The SLP request goes out four times, this long after the one before.
constexpr DWORD kSlpSendDelaysMs[] = {1000, 500, 1000, 500};

sockaddr_in Ipv4Address(ULONG networkOrder, USHORT port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = networkOrder;
    return at;
}

const sockaddr* AsAddress(const sockaddr_in& at) { return reinterpret_cast<const sockaddr*>(&at); }
ULONG SenderOf(const Arrival& a) { return reinterpret_cast<const sockaddr_in&>(a.from).sin_addr.s_addr; }

// A broadcast socket bound to the local address; none when it can't be made.
std::unique_ptr<SearchSocket> BroadcastSocket(std::u16string_view localAddress) {
    auto s = std::make_unique<SearchSocket>(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (!s->Valid())
        return nullptr;
    const BOOL on = TRUE;
    setsockopt(s->Handle(), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
    const sockaddr_in local = Ipv4Address(inet_addr(platform::WideToAnsi(localAddress).c_str()), 0);
    if (bind(s->Handle(), AsAddress(local), sizeof local) != 0)
        return nullptr;
    return s;
}

// What the SNMP search knows of one interface's responders: who answered
// the broadcast, and the query each still owes an answer to.
struct SnmpInterface {
    SnmpResponders responders;
    std::map<ULONG, SnmpQuery> asked;
};

struct Search {
    NetPrinterList& list;
    std::u16string_view model;
    std::u16string modelText;
    SearchReceiver& receiver;
    std::set<ULONG> recorded; // addresses in the list

    // A device already in the list is dropped as it comes, before any of
    // its answer is converted: a printer may answer many times.
    void Append(ULONG address, const std::string& ansiPrinterName) {
        if (recorded.insert(address).second)
            list.push_back(MakeNetPrinterRecord(model, DottedAddress(Ipv4Address(address, 0)),
                                                platform::AnsiToWide(ansiPrinterName)));
    }

    void Broadcast(std::span<const std::uint8_t> request, USHORT port) {
        const sockaddr_in broadcast = Ipv4Address(INADDR_BROADCAST, port);
        for (std::size_t i = 0; i < receiver.Count(); ++i)
            receiver.Socket(i).SendTo(request, AsAddress(broadcast), sizeof broadcast);
    }

    // The identity broadcast; every responder is asked its name as it
    // answers, its description when the name doesn't tell, and every
    // datagram of the phase is looked at.
    void Snmp() {
        Broadcast(BuildSnmpGetRequest(SnmpQuery::Identity), kSnmpPort);
        std::vector<SnmpInterface> interfaces(receiver.Count());
        ReceiveUntilSilent(receiver, [&](const Arrival& a) { return OnSnmpDatagram(interfaces[a.socket], a); });
    }

    void Ask(SnmpInterface& at, std::size_t socket, ULONG device, SnmpQuery query) {
        const sockaddr_in to = Ipv4Address(device, kSnmpPort);
        receiver.Socket(socket).SendTo(BuildSnmpGetRequest(query), AsAddress(to), sizeof to);
        at.asked[device] = query;
    }

    // True for a responder new to the phase.
    bool OnSnmpDatagram(SnmpInterface& at, const Arrival& a) {
        const ULONG sender = SenderOf(a);
        const auto bytes = a.datagram.bytes();
        if (IsSnmpIdentityReply(bytes)) {
            if (!at.responders.add(sender))
                return false;
            Ask(at, a.socket, sender, SnmpQuery::Name);
            return true;
        }
        const auto open = at.asked.find(sender);
        if (open == at.asked.end())
            return false;
        const bool askedName = open->second == SnmpQuery::Name;
        const std::optional<std::string> text = askedName ? SnmpNameTail(bytes, model.size()) : SnmpDescription(bytes);
        if (!text)
            return false; // not the answer asked for: junk, another agent's, a repeated one
        at.asked.erase(open);
        if (SnmpTextNamesModel(*text, modelText))
            Append(sender, "");
        else if (askedName)
            Ask(at, a.socket, sender, SnmpQuery::Description);
        return false;
    }

    // Four attribute requests, read between them as the answers come, then
    // every answer naming the model until the phase falls silent.
    void Slp() {
        std::set<ULONG> heard; // senders of a device's answer
        const auto onDatagram = [&](const Arrival& a) {
            const std::optional<SlpDevice> device = ReadSlpDevice(a.datagram.bytes(), kSlpMinimumReplyIPv4, false);
            if (!device)
                return false;
            if (SlpModelMatches(device->model, modelText))
                Append(SenderOf(a), device->printerName);
            return heard.insert(SenderOf(a)).second;
        };
        for (DWORD delay : kSlpSendDelaysMs) {
            const DWORD sendTick = GetTickCount() + delay;
            if (!ReceiveWhile(
                    receiver, [&](DWORD now) { return TicksUntil(sendTick, now); }, onDatagram) ||
                receiver.Limits().Left() == 0)
                return;
            Broadcast(BuildSlpAttrRequest(), kSlpPort);
        }
        ReceiveUntilSilent(receiver, onDatagram);
    }
};

} // namespace

void SearchPrintersIPv4(NetPrinterList& list, std::u16string_view model, std::u16string_view platformType,
                        const SearchLimits& limits) {
    list.clear();
    const std::u16string modelText = ReadNetModelText(model);
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return;
    LocalAddressSlots slots{};
    const int count = GetLocalIPv4Addresses(slots);
    {
        SearchReceiver receiver(limits);
        for (int i = 0; i < count; ++i)
            if (std::unique_ptr<SearchSocket> s = BroadcastSocket(slots[i]))
                receiver.Add(std::move(s));
        Search search{list, model, modelText, receiver, {}};
        if (receiver.Count() > 0 && !Stopped(limits)) {
            if (IsSnmpPlatform(platformType))
                search.Snmp();
            else
                search.Slp();
        }
    }
    WSACleanup();
}
