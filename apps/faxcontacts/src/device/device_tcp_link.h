// The device link over TCP: a connection to port 9100 of the printer's
// address. Arriving bytes are announced to a window (WM_PHONEBOOK_SOCKET in
// the program); on that notice the window's thread receives them and hands
// them to the sink.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>

#include "platform/win_types.h"

inline constexpr std::size_t kSocketReceiveSize = 50000;
// A transfer's own time-out: a connection not made within it has failed.
// Closing the program does not wait for it (the stop event ends the connect).
inline constexpr DWORD kDeviceLinkTimeoutMs = 20000;

class TcpDeviceLink {
public:
    using ChunkSink = std::function<void(std::span<const std::uint8_t> chunk)>;

    // `stop`: a manual-reset event; once it is set, a connect or a send
    // under way ends at once, so closing never waits on a dead device.
    TcpDeviceLink(ChunkSink sink, HANDLE stop) : sink_(std::move(sink)), stop_(stop) {}
    ~TcpDeviceLink() { Close(); }
    TcpDeviceLink(const TcpDeviceLink&) = delete;
    TcpDeviceLink& operator=(const TcpDeviceLink&) = delete;

    // Resolves the address and tries every address it gives until one
    // connects within the link's time-out or the stop event is set (an open
    // link is closed first); then `window` gets `message` (wParam: the
    // socket) whenever bytes wait.
    bool Open(const std::string& address, const std::string& service, HWND window, UINT message);
    // Writes every byte, continuing short writes; false when the link fails.
    bool Send(std::span<const std::uint8_t> bytes);
    // The notice for `socket` (the window's thread): receives what waits, at
    // most 50,000 bytes, into the sink. A notice of a closed link is dropped.
    void OnNotify(UINT_PTR socket);
    void Close();
    bool IsOpen() const;

private:
    ChunkSink sink_;
    HANDLE stop_;
    mutable std::mutex mutex_; // the window thread's receive against Close
    UINT_PTR socket_ = ~UINT_PTR{0};
};
