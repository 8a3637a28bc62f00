#include "platform_testing/temp_machine.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "platform/machine.h"
#include "platform/paths.h"

namespace platform_testing {
using namespace platform;

namespace {

// A new machine starts its process with the standard environment: what an
// earlier test set or removed (kept as ZERUV_ENV_<NAME>) must not leak in.
void clearWindowsEnvironment() {
    std::vector<std::string> names;
    for (char** e = environ; *e; ++e) {
        std::string_view entry = *e;
        if (entry.starts_with("ZERUV_ENV_"))
            names.emplace_back(entry.substr(0, entry.find('=')));
    }
    for (const auto& name : names)
        ::unsetenv(name.c_str());
}

} // namespace

TempMachine::TempMachine() {
    auto base = std::filesystem::temp_directory_path();
    std::string tmpl = (base / "zeruv-machine-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot make a temporary machine folder");
    root_ = tmpl;
    ::unsetenv("ZERUV_CWD");
    clearWindowsEnvironment();
    SetMachineRoot(root_);
    DWORD err;
    SetCurrentDirectoryPath(u"C:\\", err);
}

TempMachine::~TempMachine() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::filesystem::path TempMachine::host(const std::u16string& windowsPath) const { return HostPath(windowsPath); }

std::filesystem::path BuildBinDir() {
    const char* env = std::getenv("ZERUV_BUILD_BIN");
    if (env && *env)
        return env;
    return std::filesystem::current_path();
}

} // namespace platform_testing
