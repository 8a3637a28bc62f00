// The devices that answered the SNMP identity broadcast on one interface,
// in the order they first answered, each once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Responders are asked together as they answer, so hundreds cost no more
// than one; the bound only keeps senders without end from growing the list.
constexpr std::size_t kMaxSnmpResponders = 1024;

class SnmpResponders {
public:
    // False, and nothing kept, when the device is listed already or the
    // list is full.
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
