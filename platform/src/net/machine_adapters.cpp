// The machine's adapters: the host's interfaces, or the list a test stored
// in the machine folder ("network_adapters.conf", one "[adapter]" section
// of key=value lines per adapter), which every process of the machine reads.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "machine/machine_files.h"
#include "net/net_adapters.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr std::size_t kMaxText = 255;

std::filesystem::path FixtureFile() { return MachineRoot() / "network_adapters.conf"; }

bool PlainText(std::string_view text) {
    return text.size() <= kMaxText && text.find_first_of("\r\n") == std::string_view::npos;
}

std::string HexBytes(const std::vector<BYTE>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (BYTE b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::vector<BYTE> BytesOfHex(std::string_view text) {
    std::vector<BYTE> bytes;
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (std::size_t i = 0; i + 1 < text.size() && bytes.size() < MAX_ADAPTER_ADDRESS_LENGTH; i += 2)
        bytes.push_back(static_cast<BYTE>(nibble(text[i]) << 4 | nibble(text[i + 1])));
    return bytes;
}

std::vector<NetworkAdapter> ReadFixture(std::istream& in) {
    std::vector<NetworkAdapter> adapters;
    std::string line;
    while (std::getline(in, line)) {
        if (line == "[adapter]") {
            adapters.emplace_back();
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos || adapters.empty())
            continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        NetworkAdapter& a = adapters.back();
        if (key == "name")
            a.name = value;
        else if (key == "friendlyName")
            a.friendlyName = ToUtf16(value);
        else if (key == "description")
            a.description = ToUtf16(value);
        else if (key == "type")
            a.type = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "index")
            a.index = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "ipv4")
            a.ipv4Enabled = value == "1";
        else if (key == "ipv6")
            a.ipv6Enabled = value == "1";
        else if (key == "physical")
            a.physicalAddress = BytesOfHex(value);
        else if (key == "address") {
            auto slash = value.find('/');
            AdapterAddress address{value.substr(0, slash), 0};
            if (slash != std::string::npos)
                address.prefixLength = static_cast<unsigned>(std::strtoul(value.c_str() + slash + 1, nullptr, 10));
            a.addresses.push_back(address);
        }
    }
    return adapters;
}

NetworkAdapter HostAdapter(const net::HostInterface& host) {
    NetworkAdapter a;
    a.name = host.name;
    a.friendlyName = ToUtf16(host.name);
    a.description = ToUtf16(host.name);
    a.type = host.loopback   ? IF_TYPE_SOFTWARE_LOOPBACK
             : host.wireless ? IF_TYPE_IEEE80211
             : host.ethernet ? IF_TYPE_ETHERNET_CSMACD
                             : IF_TYPE_OTHER;
    a.index = host.index;
    a.ipv4Enabled = true; // the host's IPv4 cannot be switched off per interface
    a.ipv6Enabled = host.ipv6Enabled;
    a.physicalAddress = host.hardwareAddress;
    for (const auto& address : host.addresses)
        a.addresses.push_back({net::FormatIpAddress(address.address), address.prefixLength});
    return a;
}

net::Adapter FixtureLoopback() {
    net::Adapter loopback;
    loopback.loopback = true;
    loopback.info.name = "loopback";
    loopback.info.friendlyName = u"Loopback Pseudo-Interface 1";
    loopback.info.description = u"Software Loopback Interface 1";
    loopback.info.type = IF_TYPE_SOFTWARE_LOOPBACK;
    loopback.info.index = 1;
    for (const char* text : {"127.0.0.1", "::1"}) {
        net::HostInterfaceAddress address;
        net::ParseIpAddress(text, address.address);
        address.prefixLength = address.address.family == 4 ? 8 : 128;
        loopback.addresses.push_back(address);
        loopback.info.addresses.push_back({text, address.prefixLength});
    }
    return loopback;
}

} // namespace

std::vector<NetworkAdapter> MachineAdapters() {
    std::vector<NetworkAdapter> adapters;
    for (auto& adapter : net::ReportedAdapters())
        adapters.push_back(std::move(adapter.info));
    return adapters;
}

bool SetMachineAdapters(const std::vector<NetworkAdapter>& adapters) {
    std::ostringstream out;
    for (const auto& a : adapters) {
        std::string friendly = ToUtf8(a.friendlyName), description = ToUtf8(a.description);
        if (!PlainText(a.name) || !PlainText(friendly) || !PlainText(description) ||
            a.physicalAddress.size() > MAX_ADAPTER_ADDRESS_LENGTH)
            return false;
        out << "[adapter]\nname=" << a.name << "\nfriendlyName=" << friendly << "\ndescription=" << description
            << "\ntype=" << a.type << "\nindex=" << a.index << "\nipv4=" << (a.ipv4Enabled ? 1 : 0)
            << "\nipv6=" << (a.ipv6Enabled ? 1 : 0) << "\nphysical=" << HexBytes(a.physicalAddress) << "\n";
        for (const auto& address : a.addresses) {
            net::IpAddress parsed;
            if (!net::ParseIpAddress(address.address, parsed) || address.prefixLength > parsed.Size() * 8)
                return false;
            out << "address=" << address.address << "/" << address.prefixLength << "\n";
        }
    }
    return machine::ReplaceFileContents(FixtureFile(), out.str());
}

void UseHostAdapters() {
    std::error_code ec;
    std::filesystem::remove(FixtureFile(), ec);
}

} // namespace platform

namespace platform::net {

std::vector<Adapter> ReportedAdapters(bool withIpv6Switches) {
    std::vector<NetworkAdapter> given;
    bool fixture = false;
    {
        std::ifstream in(FixtureFile());
        if (in) {
            fixture = true;
            given = ReadFixture(in);
        }
    }
    std::vector<Adapter> adapters, loopbacks;
    if (!fixture) {
        for (const auto& host : HostInterfaces(withIpv6Switches)) {
            Adapter adapter{HostAdapter(host), host.addresses, host.loopback, host.up};
            (host.loopback ? loopbacks : adapters).push_back(std::move(adapter));
        }
    } else {
        std::set<DWORD> used{1}; // the loopback's
        for (const auto& a : given)
            used.insert(a.index);
        DWORD next = 2;
        for (auto& a : given) {
            Adapter adapter;
            adapter.info = a;
            if (adapter.info.index == 0) {
                while (used.count(next))
                    ++next;
                adapter.info.index = next;
                used.insert(next);
            }
            for (const auto& address : a.addresses) {
                HostInterfaceAddress parsed;
                if (!ParseIpAddress(address.address, parsed.address))
                    continue;
                parsed.prefixLength = address.prefixLength;
                if (parsed.address.family == 6 && parsed.address.bytes[0] == 0xfe && (parsed.address.bytes[1] & 0xc0) == 0x80)
                    parsed.address.scope = adapter.info.index;
                adapter.addresses.push_back(parsed);
            }
            adapter.loopback = a.type == IF_TYPE_SOFTWARE_LOOPBACK;
            (adapter.loopback ? loopbacks : adapters).push_back(std::move(adapter));
        }
        if (loopbacks.empty())
            loopbacks.push_back(FixtureLoopback());
    }
    for (auto& loopback : loopbacks)
        adapters.push_back(std::move(loopback));
    return adapters;
}

std::vector<IpAddress> OwnIpv4Addresses() {
    std::vector<IpAddress> own;
    for (const auto& adapter : ReportedAdapters(false)) {
        if (adapter.loopback || !adapter.info.ipv4Enabled)
            continue;
        for (const auto& address : adapter.addresses)
            if (address.address.family == 4)
                own.push_back(address.address);
    }
    return own;
}

} // namespace platform::net
