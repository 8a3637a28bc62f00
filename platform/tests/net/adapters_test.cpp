/*
 * Tests the IP helper functions against adapter lists stored on a temporary machine, and against
 * the host's own interfaces inside a network namespace. Fixtures are built by Adapter and the
 * three named helpers, handed to SetMachineAdapters, then read back through GetAdaptersInfo,
 * GetAdaptersAddresses and GetIpAddrTable. Ask drives the two-call size protocol these functions
 * share and checks it on the way. A loopback entry follows the stored adapters in the list, and a
 * refused fixture leaves the stored list as it was.
 */
#include "platform/ip_helper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform_testing/network_namespace.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

namespace {

// Sets only the fields every fixture needs; the tests expect the remaining NetworkAdapter defaults
// to read back as an Ethernet adapter with both IPv4 and IPv6 enabled.
platform::NetworkAdapter Adapter(std::string name, std::u16string description,
                                 std::vector<platform::AdapterAddress> addresses) {
    platform::NetworkAdapter a;
    a.name = std::move(name);
    a.description = std::move(description);
    a.addresses = std::move(addresses);
    return a;
}

platform::NetworkAdapter Wired() {
    auto a = Adapter("{wired}", u"Gigabit Network Connection", {{"192.168.1.20", 24}, {"fe80::1", 64}, {"10.0.0.5", 8}});
    a.friendlyName = u"Ethernet";
    a.index = 7;
    a.physicalAddress = {0x00, 0x1b, 0x21, 0x0a, 0x0b, 0x0c};
    return a;
}

platform::NetworkAdapter Wireless() {
    // No index is set here, so the tests only require the listing to give it a nonzero index other
    // than Wired's 7.
    auto a = Adapter("{wireless}", u"Wireless LAN 802.11n Adapter", {{"169.254.7.9", 16}});
    a.type = IF_TYPE_IEEE80211;
    return a;
}

platform::NetworkAdapter Ipv6Only() {
    auto a = Adapter("{v6}", u"IPv6 only", {{"2001:db8::5", 64}});
    // With IPv4 off this adapter is absent from GetAdaptersInfo and the address table, while
    // GetAdaptersAddresses still lists it with an IPv6 index and an IfIndex of 0.
    a.ipv4Enabled = false;
    return a;
}

// Calls the function three times: with a null buffer to learn the size, with a buffer one byte
// short that must fail again and report the same size, then with the exact size, which must
// succeed. tooSmall is the short-buffer code, which differs between the functions.
std::vector<BYTE> Ask(const std::function<ULONG(BYTE*, PULONG)>& call, ULONG tooSmall) {
    ULONG size = 0;
    EXPECT_EQ(call(nullptr, &size), tooSmall);
    // One extra guard byte filled with 0xcd lets the final check catch a write past the size the
    // call was given.
    std::vector<BYTE> buffer(size + 1, 0xcd);
    ULONG shortSize = size - 1;
    EXPECT_EQ(call(buffer.data(), &shortSize), tooSmall);
    EXPECT_EQ(shortSize, size) << "one byte short reports the size again";
    ULONG exact = size;
    EXPECT_EQ(call(buffer.data(), &exact), static_cast<ULONG>(NO_ERROR));
    EXPECT_EQ(buffer[size], 0xcd) << "nothing written past the size given";
    return buffer;
}

// Table entries hold the address in network byte order, so the bytes in memory are already in
// dotted order: the first byte is the first number on any host.
std::string Dotted(DWORD stored) {
    BYTE b[4];
    std::memcpy(b, &stored, 4);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

// Formats only IPv4 and IPv6 socket addresses; any other family yields an empty string, which then
// fails the test's comparison.
std::string SockaddrText(const SOCKET_ADDRESS& address) {
    char text[64] = {};
    if (address.lpSockaddr->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(address.lpSockaddr)->sin_addr, text, sizeof text);
    else if (address.lpSockaddr->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(address.lpSockaddr)->sin6_addr, text, sizeof text);
    return text;
}

} // namespace

// Only adapters with IPv4 enabled are listed, in stored order: Ipv6Only drops out, no loopback
// entry appears, and Wired's IPv6 address is left out of its IP list.
TEST(Adapters, InformationListsIpv4AdaptersWithTheirAddressesAndTypes) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(platform::SetMachineAdapters({Wired(), Ipv6Only(), Wireless()}));
    auto buffer = Ask([](BYTE* b, PULONG s) { return GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(b), s); },
                      ERROR_BUFFER_OVERFLOW);
    auto* first = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data());
    ASSERT_NE(first->Next, nullptr);
    auto* second = first->Next;
    EXPECT_EQ(second->Next, nullptr) << "neither the IPv6-only adapter nor loopback is listed";

    EXPECT_STREQ(first->AdapterName, "{wired}");
    EXPECT_STREQ(first->Description, "Gigabit Network Connection");
    EXPECT_EQ(first->Type, static_cast<UINT>(MIB_IF_TYPE_ETHERNET));
    EXPECT_EQ(first->Index, 7u);
    ASSERT_EQ(first->AddressLength, 6u);
    EXPECT_EQ(first->Address[5], 0x0c);
    EXPECT_STREQ(first->IpAddressList.IpAddress.String, "192.168.1.20");
    EXPECT_STREQ(first->IpAddressList.IpMask.String, "255.255.255.0");
    ASSERT_NE(first->IpAddressList.Next, nullptr);
    EXPECT_STREQ(first->IpAddressList.Next->IpAddress.String, "10.0.0.5");
    EXPECT_STREQ(first->IpAddressList.Next->IpMask.String, "255.0.0.0");
    EXPECT_EQ(first->IpAddressList.Next->Next, nullptr);

    EXPECT_STREQ(second->Description, "Wireless LAN 802.11n Adapter");
    EXPECT_EQ(second->Type, static_cast<UINT>(IF_TYPE_IEEE80211));
    EXPECT_NE(second->Index, 0u);
    EXPECT_NE(second->Index, 7u);
    EXPECT_STREQ(second->IpAddressList.IpAddress.String, "169.254.7.9");
}

// With AF_UNSPEC the adapters keep their stored order, each lists its addresses of both families
// in stored order with their prefix lengths, and the loopback adapter comes last.
TEST(Adapters, AddressesOfAllFamiliesWithEnabledFlagsAndLoopbackLast) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(platform::SetMachineAdapters({Ipv6Only(), Wired()}));
    auto buffer = Ask([](BYTE* b, PULONG s) {
        return GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(b), s);
    }, ERROR_BUFFER_OVERFLOW);
    auto* v6 = reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data());
    EXPECT_STREQ(v6->AdapterName, "{v6}");
    EXPECT_EQ(std::u16string(v6->Description), u"IPv6 only");
    EXPECT_FALSE(v6->Ipv4Enabled);
    EXPECT_TRUE(v6->Ipv6Enabled);
    // The flag bits must agree with the two Boolean fields: of this pair only the IPv6 bit is set.
    EXPECT_EQ(v6->Flags & (IP_ADAPTER_IPV4_ENABLED | IP_ADAPTER_IPV6_ENABLED), static_cast<ULONG>(IP_ADAPTER_IPV6_ENABLED));
    EXPECT_EQ(v6->IfIndex, 0u) << "no IPv4 interface index with IPv4 off";
    EXPECT_NE(v6->Ipv6IfIndex, 0u);
    ASSERT_NE(v6->FirstUnicastAddress, nullptr);
    EXPECT_EQ(SockaddrText(v6->FirstUnicastAddress->Address), "2001:db8::5");
    EXPECT_EQ(v6->FirstUnicastAddress->Address.iSockaddrLength, static_cast<INT>(sizeof(sockaddr_in6)));

    auto* wired = v6->Next;
    ASSERT_NE(wired, nullptr);
    EXPECT_EQ(wired->IfIndex, 7u);
    EXPECT_EQ(std::u16string(wired->FriendlyName), u"Ethernet");
    EXPECT_TRUE(wired->Ipv4Enabled);
    std::vector<std::string> addresses;
    std::vector<int> prefixes;
    for (auto* u = wired->FirstUnicastAddress; u; u = u->Next) {
        addresses.push_back(SockaddrText(u->Address));
        prefixes.push_back(u->OnLinkPrefixLength);
    }
    EXPECT_EQ(addresses, (std::vector<std::string>{"192.168.1.20", "fe80::1", "10.0.0.5"}));
    EXPECT_EQ(prefixes, (std::vector<int>{24, 64, 8}));

    auto* loopback = wired->Next;
    ASSERT_NE(loopback, nullptr);
    EXPECT_EQ(loopback->IfType, static_cast<IFTYPE>(IF_TYPE_SOFTWARE_LOOPBACK));
    EXPECT_EQ(loopback->Next, nullptr);

    // One family: only adapters that run it, only its addresses.
    ULONG size = static_cast<ULONG>(buffer.size());
    // The buffer sized for the all-family answer is reused, and the assertion relies on the
    // smaller IPv4-only answer fitting in it. Skipping friendly names leaves FriendlyName an empty
    // string rather than null.
    ASSERT_EQ(GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_FRIENDLY_NAME, nullptr,
                                   reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &size),
              static_cast<ULONG>(NO_ERROR));
    auto* only = reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data());
    EXPECT_STREQ(only->AdapterName, "{wired}");
    EXPECT_EQ(std::u16string(only->FriendlyName), u"");
    addresses.clear();
    for (auto* u = only->FirstUnicastAddress; u; u = u->Next)
        addresses.push_back(SockaddrText(u->Address));
    EXPECT_EQ(addresses, (std::vector<std::string>{"192.168.1.20", "10.0.0.5"}));
}

// With order TRUE the rows are sorted by address, so first bytes run 10, 127, 169, 192; with FALSE
// they follow adapter order with loopback last.
TEST(Adapters, IpAddressTableSortedOrInAdapterOrder) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(platform::SetMachineAdapters({Wired(), Ipv6Only(), Wireless()}));
    for (BOOL order : {TRUE, FALSE}) {
        auto buffer = Ask([order](BYTE* b, PULONG s) { return GetIpAddrTable(reinterpret_cast<PMIB_IPADDRTABLE>(b), s, order); },
                          ERROR_INSUFFICIENT_BUFFER);
        // A 4-byte entry count followed by one row per IPv4 address: two from Wired, one from
        // Wireless and one for loopback make four; the 1 subtracted is Ask's guard byte.
        EXPECT_EQ(buffer.size() - 1, 4 + 4 * sizeof(MIB_IPADDRROW));
        auto* table = reinterpret_cast<PMIB_IPADDRTABLE>(buffer.data());
        std::vector<std::string> rows;
        for (DWORD i = 0; i < table->dwNumEntries; ++i)
            rows.push_back(Dotted(table->table[i].dwAddr) + "/" + Dotted(table->table[i].dwMask));
        if (order)
            EXPECT_EQ(rows, (std::vector<std::string>{"10.0.0.5/255.0.0.0", "127.0.0.1/255.0.0.0",
                                                      "169.254.7.9/255.255.0.0", "192.168.1.20/255.255.255.0"}));
        else
            EXPECT_EQ(rows, (std::vector<std::string>{"192.168.1.20/255.255.255.0", "10.0.0.5/255.0.0.0",
                                                      "169.254.7.9/255.255.0.0", "127.0.0.1/255.0.0.0"}));
    }
}

// With no stored adapters GetAdaptersInfo reports ERROR_NO_DATA instead of a size, as loopback is
// never part of it, while the address table still holds loopback's one row.
TEST(Adapters, MachineWithoutNetworkAndBadRequests) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(platform::SetMachineAdapters({}));
    ULONG size = 0;
    EXPECT_EQ(GetAdaptersInfo(nullptr, &size), static_cast<ULONG>(ERROR_NO_DATA));
    EXPECT_EQ(GetAdaptersInfo(nullptr, nullptr), static_cast<ULONG>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetAdaptersAddresses(AF_INET6 + 1, 0, nullptr, nullptr, &size), static_cast<ULONG>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetIpAddrTable(nullptr, nullptr, TRUE), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The loopback adapter stays.
    EXPECT_EQ(GetIpAddrTable(nullptr, &size, TRUE), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, 4 + sizeof(MIB_IPADDRROW));
}

// Each case spoils one field of an otherwise good adapter; every attempt must be refused and the
// list stored first, Wireless plus the loopback entry, must survive.
TEST(Adapters, BadFixturesAreRefusedAndLeaveTheListAlone) {
    platform_testing::TempMachine machine;
    ASSERT_TRUE(platform::SetMachineAdapters({Wireless()}));
    struct Case {
        const char* what;
        std::function<void(platform::NetworkAdapter&)> spoil;
    } cases[] = {
        {"address text", [](auto& a) { a.addresses = {{"192.168.1", 24}}; }},
        {"IPv4 prefix", [](auto& a) { a.addresses = {{"192.168.1.2", 33}}; }},
        {"line break", [](auto& a) { a.description = u"two\nlines"; }},
        {"physical address", [](auto& a) { a.physicalAddress.assign(9, 1); }},
    };
    for (const auto& c : cases) {
        auto adapter = Wired();
        c.spoil(adapter);
        EXPECT_FALSE(platform::SetMachineAdapters({adapter})) << c.what;
    }
    auto adapters = platform::MachineAdapters();
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(adapters[0].name, "{wireless}");
    EXPECT_EQ(adapters[0].type, static_cast<DWORD>(IF_TYPE_IEEE80211));
}

// Switches the machine to the host's interfaces, then builds a veth pair with one address on each
// end inside a fresh network namespace. The body returns an empty string on success, otherwise a
// message naming the step that failed.
TEST(Adapters, HostInterfacesOfANamespace) {
    platform_testing::TempMachine machine;
    platform::UseHostAdapters();
    EXPECT_IN_NETWORK_NAMESPACE(
        "ip link add zv0 type veth peer name zv1 && ip addr add 10.9.1.1/24 dev zv0 && "
        "ip addr add 10.9.0.1/16 dev zv1 && ip link set zv0 up && ip link set zv1 up",
        [] {
            ULONG size = 0;
            if (GetIpAddrTable(nullptr, &size, TRUE) != ERROR_INSUFFICIENT_BUFFER)
                return std::string("size query");
            std::vector<BYTE> buffer(size);
            auto* table = reinterpret_cast<PMIB_IPADDRTABLE>(buffer.data());
            if (GetIpAddrTable(table, &size, TRUE) != NO_ERROR)
                return std::string("table");
            std::string rows;
            for (DWORD i = 0; i < table->dwNumEntries; ++i)
                rows += Dotted(table->table[i].dwAddr) + "/" + Dotted(table->table[i].dwMask) + " ";
            if (rows != "10.9.0.1/255.255.0.0 10.9.1.1/255.255.255.0 127.0.0.1/255.0.0.0 ")
                return "rows " + rows;
            auto adapters = platform::MachineAdapters();
            // The two veth ends plus loopback make three; loopback must be last and both veth ends
            // must read as Ethernet with a 6-byte hardware address.
            if (adapters.size() != 3 || adapters.back().type != IF_TYPE_SOFTWARE_LOOPBACK)
                return std::string("loopback is not last");
            for (std::size_t i = 0; i < 2; ++i)
                if (adapters[i].type != IF_TYPE_ETHERNET_CSMACD || adapters[i].physicalAddress.size() != 6)
                    return "adapter " + adapters[i].name + " is not an Ethernet one";
            size = 0;
            if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW)
                return std::string("information size");
            return std::string();
        });
}

// The host's interfaces are asked often; what an earlier ask read must never
// hide a link or an address that came or went since.
TEST(Adapters, HostChangesShowAtTheNextAsk) {
    platform_testing::TempMachine machine;
    platform::UseHostAdapters();
    EXPECT_IN_NETWORK_NAMESPACE(
        "ip link add zv0 type veth peer name zv1 && ip addr add 10.9.1.1/24 dev zv0 && ip link set zv0 up && "
        "ip link set zv1 up",
        [] {
            auto addresses = [] {
                std::string all;
                for (const auto& adapter : platform::MachineAdapters())
                    for (const auto& address : adapter.addresses)
                        all += address.address + " ";
                return all;
            };
            if (addresses().find("10.9.1.1 ") == std::string::npos)
                return "first ask: " + addresses();
            // std::system returns 0 only when the ip command succeeded, so a failed change is
            // reported as such and not as a stale read.
            if (std::system("ip addr add 10.9.2.1/24 dev zv0") != 0)
                return std::string("adding an address");
            if (addresses().find("10.9.2.1 ") == std::string::npos)
                return "after adding: " + addresses();
            if (std::system("ip addr del 10.9.1.1/24 dev zv0") != 0)
                return std::string("removing an address");
            if (addresses().find("10.9.1.1 ") != std::string::npos)
                return "after removing: " + addresses();
            if (std::system("ip link del zv0") != 0)
                return std::string("removing the link");
            // Deleting one veth end removes its peer too, leaving only loopback.
            if (platform::MachineAdapters().size() != 1)
                return std::string("the link pair is still reported");
            return std::string();
        });
}
