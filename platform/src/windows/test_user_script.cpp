// The test user of a program in its own process: a script the machine
// holds for the program, played when the program first waits for the user.
#include <sys/statvfs.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <sstream>

#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/machine.h"
#include "platform/processes.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform/window_picture.h"
#include "windows/dialog_internal.h"

namespace platform {
namespace {

std::filesystem::path ScriptFolder() { return MachineRoot() / "testuser"; }

std::string FileNameOf(std::u16string_view program) {
    std::u16string name(program);
    auto slash = name.find_last_of(u"\\/");
    if (slash != std::u16string::npos)
        name.erase(0, slash + 1);
    return ToUtf8(FoldCase(name));
}

struct Player {
    std::filesystem::path result;
    void Write(const std::string& line) { std::ofstream(result, std::ios::app) << line << "\n"; }
};

Player* player = nullptr;

struct Command {
    std::string verb;
    int id = 0;
    std::string rest;
    std::string name; // "picture": the file name
};

// The dialog's control, else the visible one of that id on a page the
// dialog hosts (wizard frames show their pages as child dialogs).
HWND FindControl(HWND dialog, int id) {
    if (HWND control = GetDlgItem(dialog, id))
        return control;
    struct Search {
        int id;
        HWND found = nullptr;
    } search{id};
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (GetDlgCtrlID(child) != s->id || !IsWindowVisible(child))
                return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Whether the user can still act on the dialog: a dialog that ended (a
// wizard restarting itself in another language ends its frame) is gone
// for the user, though its window stays until its loop sees the end.
bool IsOpen(HWND dialog) {
    if (!IsWindow(dialog))
        return false;
    const auto data = windows::DialogOf(dialog);
    return !data || !data->ended;
}

// Under the virtual clock the program's timers wait for time to pass, so
// only its other threads can still change what it shows. A program left
// with its one thread for a while has shown all there is to see (a failed
// install stays on its page); the while covers the moments between one
// thread ending and the next starting, and a due timer's handling.
bool AloneOnItsThread() {
    if (!IsVirtualClock())
        return false;
    std::error_code ec;
    int threads = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec))
        ++threads;
    return threads == 1;
}

// Work of other threads (a worker posting its progress) arrives in real
// time, so the user looks again until the control shows, the program has
// stayed alone on its thread for a few seconds, or ten minutes passed (an
// install on a busy machine takes more than one).
void WaitForControl(TestUser& user, HWND dialog, int id) {
    using Clock = std::chrono::steady_clock;
    const auto giveUp = Clock::now() + std::chrono::minutes(10);
    std::optional<Clock::time_point> aloneSince;
    while (IsOpen(dialog) && !FindControl(dialog, id) && Clock::now() < giveUp) {
        if (!AloneOnItsThread())
            aloneSince.reset();
        else if (!aloneSince)
            aloneSince = Clock::now();
        else if (Clock::now() - *aloneSince > std::chrono::seconds(5))
            return;
        user.PumpUntilIdle();
        // A short sleep, not a spin: the worker it waits for needs the processor.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A list view row as the user reads it: its tick and its cells.
std::string RowLine(HWND list, int id, int row) {
    const auto state = static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
    std::string line = "row " + std::to_string(id) + " " + std::to_string(row) + " " +
                       ((state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2) ? "1" : "0");
    int columns = 0;
    for (LVCOLUMNW probe{LVCF_WIDTH}; SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(columns),
                                                    reinterpret_cast<LPARAM>(&probe));)
        ++columns;
    for (int column = 0; column < (columns > 0 ? columns : 1); ++column) {
        WCHAR text[256] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 256;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        line += (column == 0 ? " " : "|") + ToUtf8(text);
    }
    return line;
}

// The middle of a list view's cell, in its client coordinates.
POINT CellMiddle(HWND list, int row, int column) {
    RECT bounds{};
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    LONG left = bounds.left;
    for (int c = 0; c < column; ++c)
        left += static_cast<LONG>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    const auto width = static_cast<LONG>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
    return {left + width / 2, (bounds.top + bounds.bottom) / 2};
}

// A picture's name is a plain file name ending in ".png": the script can
// only write into the pictures folder beside it.
bool IsPictureName(const std::string& name) {
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".png") != 0 || name[0] == '.')
        return false;
    for (char ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_' && ch != '.')
            return false;
    return true;
}

// The dialog's top-level window as the user sees it now; `settle`: once
// the messages waiting have been handled.
void TakePicture(TestUser& user, HWND dialog, const std::string& name, bool settle = true) {
    if (!IsPictureName(name)) {
        player->Write("picture refused " + name);
        return;
    }
    if (settle)
        user.PumpUntilIdle();
    HWND top = GetAncestor(dialog, GA_ROOT);
    const std::filesystem::path file = TestUserPicturePath(name);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    errno = 0;
    const bool taken = SaveWindowPng(top ? top : dialog, file);
    player->Write(PictureNote(taken, name, file));
}

void Run(TestUser& user, HWND dialog, const Command& c, bool settle = true) {
    if (c.verb == "picture") {
        // The name is the whole rest of the line; "picture" has no control id.
        TakePicture(user, dialog, c.name, settle);
        return;
    }
    HWND control = FindControl(dialog, c.id);
    std::u16string text = ToUtf16(c.rest);
    if (c.verb == "type")
        user.Type(control, text);
    else if (c.verb == "replace")
        user.Replace(control, text);
    else if (c.verb == "click" && !c.rest.empty())
        user.ClickLink(control, std::atoi(c.rest.c_str()));
    else if (c.verb == "click")
        user.Click(control);
    else if (c.verb == "check")
        user.SetCheck(control, static_cast<UINT>(std::atoi(c.rest.c_str())));
    else if (c.verb == "choose")
        user.Choose(control, text);
    else if (c.verb == "spin")
        user.Spin(control, std::atoi(c.rest.c_str()));
    else if (c.verb == "tab")
        user.SelectTab(control, std::atoi(c.rest.c_str()));
    else if (c.verb == "key")
        user.PressKey(nullptr, static_cast<UINT>(c.id));
    else if (c.verb == "read")
        player->Write("read " + std::to_string(c.id) + " " + ToUtf8(TestUser::Text(control)));
    else if (c.verb == "wait")
        user.Wait(static_cast<ULONGLONG>(c.id));
    else if (c.verb == "waitfor")
        WaitForControl(user, dialog, c.id);
    else if (c.verb == "rows") {
        const auto count = static_cast<int>(SendMessageW(control, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < count; ++row)
            player->Write(RowLine(control, c.id, row));
    } else if (c.verb == "checkitem" || c.verb == "clickcell") {
        int row = 0, value = 0;
        std::istringstream(c.rest) >> row >> value;
        if (c.verb == "clickcell") {
            user.ClickAt(control, CellMiddle(control, row, value));
            return;
        }
        const auto state = static_cast<UINT>(SendMessageW(control, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
        if (((state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2)) != (value != 0))
            user.CheckItem(control, row);
    }
}

// The "window" blocks, in order, for the program's own loop, and the
// "closing" blocks for its windows as they go; the user who plays them.
struct WindowBlocks {
    std::mutex lock;
    std::deque<std::shared_ptr<std::vector<Command>>> blocks;
    std::deque<std::shared_ptr<std::vector<Command>>> closing;
    TestUser* user = nullptr;
};
WindowBlocks& Windows() {
    static WindowBlocks* blocks = new WindowBlocks; // lives as long as the process's user
    return *blocks;
}

// Whether the program's script has a block of `verb` ("window", "closing"):
// read once, so programs without one take their script as before, at their
// first modal wait.
bool ScriptHasBlock(const std::string& verb) {
    static const std::vector<std::string> verbs = [] {
        std::vector<std::string> found;
        std::ifstream in(TestUserScriptPath(CurrentProgramPath()));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string first;
            if (words >> first && (first == "window" || first == "closing"))
                found.push_back(first);
        }
        return found;
    }();
    return std::find(verbs.begin(), verbs.end(), verb) != verbs.end();
}

void Load(const std::filesystem::path& script) {
    auto* user = new TestUser; // the process's user from now on
    std::ifstream in(script);
    std::string line;
    std::vector<Command>* block = nullptr;
    std::vector<std::shared_ptr<std::vector<Command>>> blocks;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        Command c;
        if (!(words >> c.verb) || c.verb[0] == '#')
            continue;
        if (c.verb == "dialog") {
            blocks.push_back(std::make_shared<std::vector<Command>>());
            block = blocks.back().get();
            continue;
        }
        if (c.verb == "window" || c.verb == "closing") {
            std::lock_guard g(Windows().lock);
            Windows().user = user;
            auto& blocks = c.verb == "window" ? Windows().blocks : Windows().closing;
            blocks.push_back(std::make_shared<std::vector<Command>>());
            block = blocks.back().get();
            continue;
        }
        if (c.verb == "picture") {
            words >> c.name;
            if (block)
                block->push_back(c);
            continue;
        }
        words >> c.id;
        std::getline(words >> std::ws, c.rest);
        if (c.verb == "answer") {
            // "answer <id> <name>.png": a picture of the box first.
            const bool named = c.rest.empty() || IsPictureName(c.rest);
            if (!named)
                player->Write("picture refused " + c.rest);
            user->AnswerMessageBox(c.id, named ? c.rest : std::string());
        } else if (c.verb == "menu")
            user->ChooseMenuItem(static_cast<UINT>(c.id));
        else if (block)
            block->push_back(c);
    }
    for (auto& commands : blocks)
        user->WhenDialogWaits([user, commands](HWND dialog) {
            for (auto& c : *commands)
                if (IsOpen(dialog))
                    Run(*user, dialog, c);
        });
}

} // namespace

std::filesystem::path TestUserScriptPath(std::u16string_view program) {
    return ScriptFolder() / (FileNameOf(program) + ".script");
}

std::filesystem::path TestUserResultPath(std::u16string_view program) {
    return ScriptFolder() / (FileNameOf(program) + ".result");
}

std::string PictureNote(bool taken, const std::string& name, const std::filesystem::path& file) {
    if (taken)
        return "picture " + name;
    // The write's own error, or a disk without room for another block.
    const bool full = errno == ENOSPC || errno == EDQUOT || [&] {
        struct statvfs disk {};
        return ::statvfs(file.parent_path().c_str(), &disk) == 0 &&
               static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize < 64 * 1024;
    }();
    return "picture failed " + name + (full ? kPictureNoRoom : "");
}

std::filesystem::path TestUserPicturePath(const std::string& name) { return ScriptFolder() / "pictures" / name; }

} // namespace platform

namespace platform::windows {

void PlayScriptIfAny() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto program = CurrentProgramPath();
        auto script = TestUserScriptPath(program);
        std::error_code ec;
        if (!std::filesystem::exists(script, ec))
            return;
        player = new Player{TestUserResultPath(program)};
        Load(script);
    });
}

bool ProgramLoopIdle() {
    if (!ScriptHasBlock("window"))
        return false;
    PlayScriptIfAny();
    HWND window = GetActiveWindow();
    if (!window || !IsWindowVisible(window))
        return false;
    std::shared_ptr<std::vector<Command>> commands;
    TestUser* user = nullptr;
    {
        std::lock_guard g(Windows().lock);
        if (Windows().blocks.empty())
            return false;
        commands = Windows().blocks.front();
        Windows().blocks.pop_front();
        user = Windows().user;
    }
    for (auto& c : *commands)
        if (IsWindow(window))
            Run(*user, window, c);
    return true;
}

void TopLevelWindowHiding(HWND window) {
    if (!ScriptHasBlock("closing"))
        return;
    PlayScriptIfAny();
    std::shared_ptr<std::vector<Command>> commands;
    TestUser* user = nullptr;
    {
        std::lock_guard g(Windows().lock);
        if (Windows().closing.empty())
            return;
        commands = Windows().closing.front();
        Windows().closing.pop_front();
        user = Windows().user;
    }
    // The window as it was last drawn: nothing more is handled first.
    for (auto& c : *commands)
        Run(*user, window, c, false);
}

void NoteForScript(const std::string& line) {
    if (player)
        player->Write(line);
}

} // namespace platform::windows
