// The broadcast search on each local IPv4 interface.
#include <optional>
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
#include "setup_discovery/snmp_message.h"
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
const sockaddr_in& AsIpv4(const sockaddr_storage& at) { return reinterpret_cast<const sockaddr_in&>(at); }

struct Search {
    NetPrinterList& list;
    std::u16string_view model;
    std::u16string modelText;
    const SearchLimits& limits;
    std::set<std::u16string> recorded; // addresses in the list

    // A device already in the list is dropped as it comes.
    void Append(std::u16string_view address, std::u16string_view printerName) {
        if (recorded.emplace(address).second)
            list.push_back(MakeNetPrinterRecord(model, address, printerName));
    }

    // The identity broadcast, then name and description of every responder.
    void Snmp(SearchSocket& s) {
        const sockaddr_in broadcast = Ipv4Address(INADDR_BROADCAST, kSnmpPort);
        s.SendTo(BuildSnmpGetRequest(SnmpQuery::Identity), AsAddress(broadcast), sizeof broadcast);
        if (!s.SetReceiveTimeout(kSilenceMs))
            return;
        ReceivedDatagram datagram;
        SnmpResponders responders;
        ReceiveUntilSilent(s, kSilenceMs, limits.endTick, datagram,
                           [&](const ReceivedDatagram& d, const sockaddr_storage& from) {
                               if (CheckSnmpReplyLong(d.bytes()) || CheckSnmpReplyShort(d.bytes()))
                                   responders.add(AsIpv4(from).sin_addr.s_addr);
                           });
        Sleep(1);
        for (ULONG responder : responders.addresses())
            if (!Stopped(limits))
                Examine(s, datagram, responder);
    }

    // The device's first text bound to the object asked for, read by `read`
    // from an answer of that device; none when no such answer came in time.
    template <class Read>
    std::optional<std::string> Ask(SearchSocket& s, ReceivedDatagram& d, ULONG device, SnmpQuery query,
                                   Read read) {
        const sockaddr_in to = Ipv4Address(device, kSnmpPort);
        d.clear();
        s.SendTo(BuildSnmpGetRequest(query), AsAddress(to), sizeof to);
        std::optional<std::string> text;
        ReceiveFirstAnswer(s, kPerDeviceTimeoutMs, limits.endTick, d,
                           [&](const ReceivedDatagram& answer, const sockaddr_storage& from) {
                               if (AsIpv4(from).sin_addr.s_addr == device)
                                   text = read(answer.bytes());
                               return text.has_value();
                           });
        return text;
    }

    // A name whose tail names the model; else a description that does.
    void Examine(SearchSocket& s, ReceivedDatagram& d, ULONG device) {
        const std::u16string address = DottedAddress(Ipv4Address(device, kSnmpPort));
        const std::optional<std::string> tail = Ask(s, d, device, SnmpQuery::Name, [&](SnmpBytes answer) {
            return SnmpNameTail(answer, model.size());
        });
        if (!tail)
            return;
        if (SnmpTextNamesModel(*tail, modelText)) {
            Append(address, u"");
            return;
        }
        const std::optional<std::string> description =
            Ask(s, d, device, SnmpQuery::Description, SnmpDescription);
        if (description && SnmpTextNamesModel(*description, modelText))
            Append(address, u"");
    }

    // Four attribute requests, then every answer naming the model.
    void Slp(SearchSocket& s) {
        const sockaddr_in broadcast = Ipv4Address(INADDR_BROADCAST, kSlpPort);
        for (DWORD delay : kSlpSendDelaysMs) {
            if (!Pause(limits, delay))
                return;
            s.SendTo(BuildSlpAttrRequest(), AsAddress(broadcast), sizeof broadcast);
        }
        if (!s.SetReceiveTimeout(kSilenceMs))
            return;
        ReceivedDatagram datagram;
        ReceiveUntilSilent(
            s, kSilenceMs, limits.endTick, datagram,
            [&](const ReceivedDatagram& d, const sockaddr_storage& from) {
                const std::optional<SlpDevice> device = ReadSlpDevice(d.bytes(), kSlpMinimumReplyIPv4, false);
                if (device && SlpModelMatches(device->model, modelText))
                    Append(DottedAddress(AsIpv4(from)), platform::AnsiToWide(device->printerName));
            });
        Sleep(1);
    }

    void OnInterface(std::u16string_view localAddress, bool snmp) {
        SearchSocket s(AF_INET, SOCK_DGRAM, IPPROTO_UDP, limits.stop);
        if (!s.Valid())
            return;
        const BOOL on = TRUE;
        setsockopt(s.Handle(), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
        const sockaddr_in local = Ipv4Address(inet_addr(platform::WideToAnsi(localAddress).c_str()), 0);
        if (bind(s.Handle(), AsAddress(local), sizeof local) != 0)
            return;
        if (snmp)
            Snmp(s);
        else
            Slp(s);
    }
};

} // namespace

void SearchPrintersIPv4(NetPrinterList& list, std::u16string_view model, std::u16string_view platformType,
                        const SearchLimits& limits) {
    list.clear();
    Search search{list, model, ReadNetModelText(model), limits, {}};
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return;
    LocalAddressSlots slots{};
    const int count = GetLocalIPv4Addresses(slots);
    for (int i = 0; i < count && !Stopped(limits); ++i)
        search.OnInterface(slots[i], IsSnmpPlatform(platformType));
    WSACleanup();
}
