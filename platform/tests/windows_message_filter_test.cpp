// Message filters: the chain of WH_MSGFILTER hooks, and a modal dialog's
// loop asking them before it handles a message.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sync.h"
#include "windows_fixture.h"

namespace {

using MessageFilters = WindowsDialogFixture;

// What the hooks saw, in order, and what they answer.
std::vector<std::string> g_calls;
bool g_firstPassesOn = true;

LRESULT FirstHook(int code, WPARAM, LPARAM lParam) {
    g_calls.push_back("first " + std::to_string(code) + " " +
                      std::to_string(reinterpret_cast<MSG*>(lParam)->message));
    return 7;
}

LRESULT SecondHook(int code, WPARAM wParam, LPARAM lParam) {
    g_calls.push_back("second " + std::to_string(code));
    return g_firstPassesOn ? CallNextHookEx(nullptr, code, wParam, lParam) : 0;
}

// Swallows Enter, as a page that keeps Enter from closing its dialog.
LRESULT EatEnter(int code, WPARAM wParam, LPARAM lParam) {
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        g_calls.push_back("ate enter");
        return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Swallows what the test posts (not the loop's own paint messages).
LRESULT EatPosted(int code, WPARAM wParam, LPARAM lParam) {
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg->message == WM_APP || msg->message == WM_COMMAND) {
        g_calls.push_back("ate " + std::to_string(code) + " " + std::to_string(msg->message));
        return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

INT_PTR OkDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam) == IDOK ? 42 : IDCANCEL);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

class Hooked {
public:
    explicit Hooked(HOOKPROC proc) : hook(SetWindowsHookExW(WH_MSGFILTER, proc, nullptr, GetCurrentThreadId())) {}
    ~Hooked() {
        if (hook)
            UnhookWindowsHookEx(hook);
    }
    HHOOK hook;
};

TEST_F(MessageFilters, LastInstalledRunsFirstAndPassesOnThroughTheChain) {
    g_calls.clear();
    g_firstPassesOn = true;
    MSG msg{nullptr, WM_KEYDOWN, VK_SPACE, 0, 0, {}};
    EXPECT_FALSE(CallMsgFilterW(&msg, 77)); // no hooks: the caller goes on
    Hooked first(FirstHook);
    Hooked second(SecondHook);
    ASSERT_NE(first.hook, nullptr);
    ASSERT_NE(second.hook, nullptr);

    EXPECT_TRUE(CallMsgFilterW(&msg, 77)); // the first hook's 7 comes back through the second
    EXPECT_EQ(g_calls, (std::vector<std::string>{"second 77", "first 77 256"}));

    // A hook that does not pass on ends the chain with its answer.
    g_calls.clear();
    g_firstPassesOn = false;
    EXPECT_FALSE(CallMsgFilterW(&msg, 77));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"second 77"}));

    // Unhooked, a hook is gone from the chain; a second unhook is an error.
    g_calls.clear();
    ASSERT_TRUE(UnhookWindowsHookEx(second.hook));
    EXPECT_FALSE(UnhookWindowsHookEx(second.hook));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HOOK_HANDLE));
    second.hook = nullptr;
    EXPECT_TRUE(CallMsgFilterW(&msg, 77));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first 77 256"}));
    // Past the end of the chain, or outside any hook, there is nothing to call.
    EXPECT_EQ(CallNextHookEx(nullptr, 77, 0, reinterpret_cast<LPARAM>(&msg)), 0);
}

TEST_F(MessageFilters, HooksBelongToTheirThread) {
    g_calls.clear();
    Hooked mine(FirstHook);
    MSG msg{nullptr, WM_CHAR, u'a', 0, 0, {}};
    BOOL elsewhere = TRUE;
    std::thread other([&] { elsewhere = CallMsgFilterW(&msg, MSGF_DIALOGBOX); });
    other.join();
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(MessageFilters, HooksThatCannotBeSetAreRefused) {
    struct Case {
        int id;
        HOOKPROC proc;
        DWORD thread;
        DWORD error;
    } cases[] = {
        {6 /* system-wide message filter */, FirstHook, GetCurrentThreadId(), ERROR_INVALID_HOOK_FILTER},
        {WH_MSGFILTER, nullptr, GetCurrentThreadId(), ERROR_INVALID_FILTER_PROC},
        {WH_MSGFILTER, FirstHook, 0, ERROR_HOOK_NEEDS_HMOD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        SetLastError(0);
        EXPECT_EQ(SetWindowsHookExW(c.id, c.proc, nullptr, c.thread), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_FALSE(UnhookWindowsHookEx(nullptr));
}

TEST_F(MessageFilters, ModalDialogLoopAsksTheFiltersBeforeTheDialogManager) {
    g_calls.clear();
    auto hook = std::make_unique<Hooked>(EatEnter);
    bool openAfterEnter = false;
    user.WhenDialogWaits([&](HWND dialog) {
        user.PressKey(GetDlgItem(dialog, IDC_NAME), VK_RETURN);
        openAfterEnter = IsWindowVisible(dialog) != FALSE;
        hook.reset();
        user.PressKey(GetDlgItem(dialog, IDC_NAME), VK_RETURN);
    });
    EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_CLASSIC), nullptr, OkDialog, 0), 42);
    EXPECT_TRUE(openAfterEnter);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ate enter"}));
}

TEST_F(MessageFilters, ModalLoopOffersQueuedMessagesWithTheDialogCode) {
    // Messages the dialog's own loop takes from the queue, not ones the user
    // pumps: a hook answering non-zero keeps even OK from the dialog, which
    // then ends only as a dialog nobody answered.
    g_calls.clear();
    Hooked hook(EatPosted);
    user.WhenDialogWaits([&](HWND dialog) {
        PostMessageW(dialog, WM_APP, 0, 0);
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_CLASSIC), nullptr, OkDialog, 0), IDCANCEL);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ate 0 " + std::to_string(WM_APP),
                                                  "ate 0 " + std::to_string(WM_COMMAND)}));
    EXPECT_EQ(user.UnansweredDialogs(), (std::vector<std::u16string>{u"Classic"}));
}

} // namespace
