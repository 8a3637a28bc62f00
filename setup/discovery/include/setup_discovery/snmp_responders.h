// The devices that answered the SNMP identity broadcast on one interface,
// in the order they first answered, each once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

// Responders are asked together as they answer, so hundreds cost no more
// than one; the bound only keeps senders without end from growing the list.
constexpr std::size_t kMaxSnmpResponders = 1024;

class SnmpResponders {
public:
    // False, and nothing kept, when the device is listed already or the
    // list is full.
    bool add(std::uint32_t address) {
        if (addresses_.size() >= kMaxSnmpResponders || !known_.insert(address).second)
            return false;
        addresses_.push_back(address);
        return true;
    }
    const std::vector<std::uint32_t>& addresses() const { return addresses_; }

private:
    std::vector<std::uint32_t> addresses_;
    std::unordered_set<std::uint32_t> known_; // a device answering a hundred times is looked up as often
};
