// The devices that answered the SNMP identity broadcast on one interface,
// in the order they first answered, each once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::size_t kMaxSnmpResponders = 128;

class SnmpResponders {
public:
    // False, and nothing kept, when the device is listed already or 128
    // responders are.
    bool add(std::uint32_t address) {
        if (addresses_.size() >= kMaxSnmpResponders ||
            std::find(addresses_.begin(), addresses_.end(), address) != addresses_.end())
            return false;
        addresses_.push_back(address);
        return true;
    }
    const std::vector<std::uint32_t>& addresses() const { return addresses_; }

private:
    std::vector<std::uint32_t> addresses_;
};
