// A monitor's configuration handle (",XcvMonitor <name>"), opened with
// administrator access and closed when it goes.
#pragma once

#include <string_view>
#include <vector>

#include "platform/win_types.h"

inline constexpr std::u16string_view kStandardTcpMonitorAccess = u",XcvMonitor Standard TCP/IP Port";

class XcvSession {
public:
    explicit XcvSession(std::u16string_view accessName);
    ~XcvSession();
    XcvSession(const XcvSession&) = delete;
    XcvSession& operator=(const XcvSession&) = delete;

    bool IsOpen() const { return handle_ != nullptr; }
    // XcvDataW with an output buffer of `outputBytes`; false when the call
    // itself failed, else the monitor's answer in `status`.
    bool Send(std::u16string_view command, const std::vector<BYTE>& input, DWORD outputBytes, DWORD& status);

private:
    HANDLE handle_ = nullptr;
};

// A port name as a monitor's input: UTF-16 units and a terminator.
std::vector<BYTE> PortNameInput(std::u16string_view name);
