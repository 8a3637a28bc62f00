#include "simulator_usb_endpoint.h"

#include <algorithm>

std::size_t SimulatorUsbEndpoint::Write(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    ++writes_;
    if (script_.writeLimit)
        bytes = bytes.first(std::min(bytes.size(), script_.writeLimit));
    std::vector<std::vector<std::uint8_t>> chunks = device_.Receive(bytes);
    if (!chunks.empty())
        answers_.insert(answers_.end(), script_.emptyReadsFirst, std::vector<std::uint8_t>{});
    for (auto& chunk : chunks)
        answers_.push_back(std::move(chunk));
    return bytes.size();
}

std::optional<std::vector<std::uint8_t>> SimulatorUsbEndpoint::Read(std::size_t) {
    std::lock_guard lock(mutex_);
    ++reads_;
    if (answers_.empty())
        return std::nullopt;
    std::vector<std::uint8_t> next = std::move(answers_.front());
    answers_.pop_front();
    return next;
}

std::size_t SimulatorUsbEndpoint::Writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

std::size_t SimulatorUsbEndpoint::Reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}
