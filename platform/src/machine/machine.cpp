#include "platform/machine.h"

#include <cstdlib>
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/known_folders.h"
#include "platform/text.h"

namespace platform {
namespace {

struct MachineState {
    std::mutex lock;
    std::filesystem::path root;
    std::map<int, std::function<void()>> hooks;
    int nextHook = 1;
};

MachineState& state() {
    static MachineState s;
    return s;
}

// The folders a Windows machine has before anyone uses it: the system's, the
// shared ones and the current user's profile. Made with host calls, since
// Windows paths resolve through DriveRoot.
void LayOutStandardFolders(const std::filesystem::path& driveC) {
    std::vector<std::u16string> folders{u"C:\\Windows\\Temp", u"C:\\Users\\Public"};
    for (int csidl : {CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_SYSTEMX86, CSIDL_FONTS, CSIDL_PROGRAM_FILES,
                      CSIDL_PROGRAM_FILESX86, CSIDL_COMMON_APPDATA, CSIDL_COMMON_DOCUMENTS,
                      CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_PROGRAMS, CSIDL_PROFILE, CSIDL_APPDATA,
                      CSIDL_LOCAL_APPDATA, CSIDL_TEMPLATES, CSIDL_PERSONAL, CSIDL_DESKTOPDIRECTORY,
                      CSIDL_PROGRAMS}) {
        std::u16string path;
        if (KnownFolderPath(csidl, path))
            folders.push_back(path);
    }
    std::u16string localAppData;
    if (KnownFolderPath(CSIDL_LOCAL_APPDATA, localAppData))
        folders.push_back(localAppData + u"\\Temp");
    for (const auto& folder : folders) {
        std::filesystem::path host = driveC;
        std::size_t at = 3; // past "C:\"
        while (at < folder.size()) {
            std::size_t end = std::min(folder.find(u'\\', at), folder.size());
            host /= ToUtf8(folder.substr(at, end - at));
            at = end + 1;
        }
        std::error_code ec;
        std::filesystem::create_directories(host, ec);
    }
}

} // namespace

std::filesystem::path MachineRoot() {
    auto& s = state();
    std::lock_guard g(s.lock);
    if (s.root.empty()) {
        const char* env = std::getenv(kMachineEnv);
        s.root = std::filesystem::absolute(env && *env ? std::filesystem::path(env) : std::filesystem::path("machine"));
    }
    return s.root;
}

void SetMachineRoot(const std::filesystem::path& root) {
    auto& s = state();
    std::map<int, std::function<void()>> hooks;
    {
        std::lock_guard g(s.lock);
        s.root = std::filesystem::absolute(root);
        ::setenv(kMachineEnv, s.root.c_str(), 1);
        hooks = s.hooks;
    }
    for (auto& [id, hook] : hooks)
        hook();
}

int AddMachineResetHook(std::function<void()> hook) {
    auto& s = state();
    std::lock_guard g(s.lock);
    int id = s.nextHook++;
    s.hooks.emplace(id, std::move(hook));
    return id;
}

void RemoveMachineResetHook(int id) {
    auto& s = state();
    std::lock_guard g(s.lock);
    s.hooks.erase(id);
}

std::filesystem::path DriveRoot(char letter) {
    char lower = (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter + 32) : letter;
    const auto fs = MachineRoot() / "fs";
    std::error_code ec;
    // A machine without drives is new: it gets the standard folders first.
    if (!std::filesystem::exists(fs, ec))
        LayOutStandardFolders(fs / "c");
    auto dir = fs / std::string(1, lower);
    std::filesystem::create_directories(dir, ec);
    return dir;
}

} // namespace platform
