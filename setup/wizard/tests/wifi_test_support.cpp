/*
 * Helpers shared by the Wi-Fi page tests. They build configuration text and the tool's 88-byte
 * result, put the main frame in the state the Wi-Fi pages expect before showing one, pump messages
 * until a condition clears, run a peer process in a second network namespace, and record a
 * control's text changes. StatusRecorder swaps the control's window procedure and finds itself
 * again through one file-level pointer, so one recorder is live at a time. Every process id from
 * StartPeer is ended with StopPeer.
 */
#include "wifi_test_support.h"

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <utility>

#include "platform/text.h"
#include "platform_testing/network_namespace.h"
#include "setup_engine/install_context.h"
#include "setup_wizard/pages/install_for_all_page.h"
#include "wizard_fixture.h"

namespace wizard_test {

namespace {
// The static Record has no object of its own, so it reaches the recorder through this pointer. The
// constructor sets it and the destructor clears it.
StatusRecorder* g_recorder = nullptr;
} // namespace

std::string WifiConfigText(const std::string& netType) {
    return ConfigText({{"4", "Model Two"}}, "<NETPLATFORM><Nettype>" + netType +
                                                "</Nettype></NETPLATFORM>"
                                                "<NETMDL><MDL ID='Model Two'>7306</MDL></NETMDL>"
                                                "<INF><Infinpackage ID='PRINTER'>printer.inf</Infinpackage></INF>" +
                                                kWifiToolConfig);
}

std::vector<std::uint8_t> ToolResult(std::int32_t code, std::uint32_t addressKind, const std::string& ipv4,
                                     const std::string& ipv6) {
    // Code goes in bytes 0 to 3, addressKind in 4 to 7, ipv4 text from byte 8 and ipv6 text from
    // byte 24. Bytes left at zero end each text. Byte i of a number is the value shifted right by
    // 8·i, so code -2, which is 0xFFFFFFFE, becomes FE FF FF FF.
    std::vector<std::uint8_t> bytes(88, 0);
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(code) >> (8 * i));
        bytes[4 + i] = static_cast<std::uint8_t>(addressKind >> (8 * i));
    }
    std::copy(ipv4.begin(), ipv4.end(), bytes.begin() + 8);
    std::copy(ipv6.begin(), ipv6.end(), bytes.begin() + 24);
    return bytes;
}

namespace {
// Sets the chosen model, hides the InstallForAll page, selects the network connection and sets the
// state, all before the caller's Show call.
void LeaveMainPage(CDlg_MainManage& frame, LONG state) {
    SetChosenModel(frame.m_context, u"Model Two");
    ShowWindow(frame.m_pInstallForAll->GetSafeHwnd(), SW_HIDE);
    frame.m_context.connectionType = CONN_NET;
    frame.m_state = state;
}
} // namespace

void ShowAskPage(CDlg_MainManage& frame) {
    LeaveMainPage(frame, WIZ_ASKWIFI);
    frame.ShowAskWifi();
}

void ShowSetUpPage(CDlg_MainManage& frame) {
    LeaveMainPage(frame, WIZ_WIFICONFIG);
    frame.ShowWificonfig();
}

bool PumpWhile(platform::TestUser& user, const std::function<bool()>& busy) {
    // busy is checked once more after the loop, so a condition that clears right at the deadline
    // still counts as success. sched_yield gives the page's threads time between pumps.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (busy() && std::chrono::steady_clock::now() < giveUp) {
        user.PumpUntilIdle();
        sched_yield();
    }
    return !busy();
}

// accept_dad=0 goes into the default settings of both namespaces before the veth pair exists,
// because the defaults apply to interfaces created later. $PEER must become the peer's process id
// for nsenter -t.
const char* const kWifiLinkSetup =
    "sysctl -qw net.ipv6.conf.default.accept_dad=0 && "
    "nsenter -t $PEER -n sysctl -qw net.ipv6.conf.default.accept_dad=0 && "
    "ip link add zv0 type veth peer name zv1 && ip link set zv1 netns $PEER && "
    "ip addr add 10.9.0.1/24 dev zv0 && ip link set zv0 up && "
    "nsenter -t $PEER -n ip addr add 10.9.0.2/24 dev zv1 && nsenter -t $PEER -n ip link set zv1 up && sleep 0.2";

pid_t StartPeer(const std::function<void(int readyFd)>& run) {
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    // Each side closes the pipe end it does not use. If the child exits without writing, the
    // parent's read then sees end of file and returns 0 instead of blocking. A failed fork also
    // reads 0, and StopPeer ignores -1.
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        if (!platform_testing::EnterPeerNamespace())
            _exit(3);
        run(ready[1]);
        // _exit keeps the forked copy from running the parent's atexit handlers and static
        // destructors.
        _exit(4);
    }
    close(ready[1]);
    char byte = 0;
    const bool listening = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (!listening)
        StopPeer(pid);
    return listening ? pid : -1;
}

void StopPeer(pid_t pid) {
    // Without this guard, kill would signal the whole process group for pid 0 and every permitted
    // process for -1. waitpid reaps the child so no zombie is left.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

std::size_t CountOf(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    // Counts non-overlapping matches, searching on from the end of each one: "aa" occurs twice in
    // "aaaa" and once in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

StatusRecorder::StatusRecorder(HWND control, std::function<void(const std::u16string&)> shown)
    : control_(control), shown_(std::move(shown)) {
    g_recorder = this;
    original_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StatusRecorder::Record)));
}

StatusRecorder::~StatusRecorder() {
    // The old procedure is put back only while the window exists. The pointer is cleared either
    // way, so a later Record falls back to DefWindowProcW.
    if (IsWindow(control_))
        SetWindowLongPtrW(control_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    g_recorder = nullptr;
}

LRESULT StatusRecorder::Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    StatusRecorder* self = g_recorder;
    // The original procedure runs first, so the control already holds the new text when it is
    // stored as UTF-8 plus "|" and when `shown` runs. A null lParam is skipped.
    const LRESULT result = CallWindowProcW(self ? self->original_ : DefWindowProcW, window, message, wParam, lParam);
    if (self && message == WM_SETTEXT && lParam) {
        const std::u16string text = reinterpret_cast<LPCWSTR>(lParam);
        self->texts_ += platform::ToUtf8(text) + "|";
        if (self->shown_)
            self->shown_(text);
    }
    return result;
}

} // namespace wizard_test
