#include "platform/machine.h"

#include <cstdlib>
#include <map>
#include <mutex>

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
    auto dir = MachineRoot() / "fs" / std::string(1, lower);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

} // namespace platform
