// What the Wi-Fi page tests share: the configuration with the tool and the
// search settings, the tool's result bytes, the two pages shown as the main
// page shows them, and watching the page's status text.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/test_user.h"
#include "platform/window.h"
#include "setup_wizard/main_manage.h"

namespace wizard_test {

// One model "Model Two" (USB id of model 1), announced on the network as
// "7306", a printer package, the Wi-Fi tool; `netType` is the network
// platform type ("1": SNMP and standard TCP/IP ports).
std::string WifiConfigText(const std::string& netType);

// The tool's 88-byte result, little-endian.
std::vector<std::uint8_t> ToolResult(std::int32_t code, std::uint32_t addressKind = 0, const std::string& ipv4 = "",
                                     const std::string& ipv6 = "");

// The main page hidden, "Model Two" chosen, the network connection set, the page shown.
void ShowAskPage(CDlg_MainManage& frame);
void ShowSetUpPage(CDlg_MainManage& frame);

// Handles the thread's messages while `busy` holds, 120 s of real time at
// most (threads of the page report in real time); false when it still holds.
bool PumpWhile(platform::TestUser& user, const std::function<bool()>& busy);

// A link from the test's network namespace (10.9.0.1) to the peer's
// (10.9.0.2), IPv6 link-local addresses usable at once.
extern const char* const kWifiLinkSetup;

// Forks a device into the peer namespace; `run(readyFd)` never returns and
// writes a byte to readyFd once it listens. Its process id once it listens,
// else -1. StopPeer ends it.
pid_t StartPeer(const std::function<void(int readyFd)>& run);
void StopPeer(pid_t pid);

// How often `what` stands in `text`.
std::size_t CountOf(const std::string& text, const std::string& what);

// Notes every text a static control is given while it lives ("a|b|");
// `shown` runs once the control shows each new text.
class StatusRecorder {
public:
    explicit StatusRecorder(HWND control, std::function<void(const std::u16string&)> shown = {});
    ~StatusRecorder();
    StatusRecorder(const StatusRecorder&) = delete;
    StatusRecorder& operator=(const StatusRecorder&) = delete;
    std::string Texts() const { return texts_; }

private:
    static LRESULT Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND control_;
    WNDPROC original_;
    std::function<void(const std::u16string&)> shown_;
    std::string texts_;
};

} // namespace wizard_test
