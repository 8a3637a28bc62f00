// The device link over TCP: a connection to port 9100 of the printer's
// address. Chunks received are handed to a sink on the link's own reader
// thread; Close stops and joins that thread before the socket goes.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <thread>

inline constexpr int kDeviceConnectTimeoutMs = 5000;
inline constexpr std::size_t kSocketReceiveSize = 50000;

// Writes every byte to a connected socket, continuing short writes.
bool SendAllBytes(int socket, std::span<const std::uint8_t> bytes);

class TcpDeviceLink {
public:
    using ChunkSink = std::function<void(std::span<const std::uint8_t> chunk)>;

    explicit TcpDeviceLink(ChunkSink sink) : sink_(std::move(sink)) {}
    ~TcpDeviceLink() { Close(); }
    TcpDeviceLink(const TcpDeviceLink&) = delete;
    TcpDeviceLink& operator=(const TcpDeviceLink&) = delete;

    // Resolves the address and tries every address it gives, each within the
    // time-out, until one connects; an open link is closed first.
    bool Open(const std::string& address, const std::string& service = "9100",
              int timeoutMs = kDeviceConnectTimeoutMs);
    // Writes every byte, continuing short writes; false when the link fails.
    bool Send(std::span<const std::uint8_t> bytes);
    void Close();
    bool IsOpen() const { return socket_ >= 0; }

private:
    void ReadLoop(int socket);

    ChunkSink sink_;
    int socket_ = -1;
    std::thread reader_;
};
