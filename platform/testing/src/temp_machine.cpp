#include "platform_testing/temp_machine.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/machine.h"

namespace platform_testing {
using namespace platform;

TempMachine::TempMachine() {
    auto base = std::filesystem::temp_directory_path();
    std::string tmpl = (base / "zeruv-machine-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot make a temporary machine folder");
    root_ = tmpl;
    ::unsetenv("ZERUV_CWD");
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
