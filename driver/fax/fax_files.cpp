// Until the machine's file functions are linked here, the fax files are
// reached through their host paths; every Windows path is built in this file.
#include "fax_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/codepages.h"
#include "platform/machine_settings.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxPathChars = 260;

fs::path HostOf(const std::string& windowsPath) {
    if (windowsPath.empty()) {
        return {};
    }
    return platform::HostPath(platform::AnsiToWide(windowsPath));
}

// The user's roaming application data ("C:\Users\<user>\AppData\Roaming");
// empty when the machine has no current user.
std::string AppDataFolder() {
    std::u16string user = platform::GetMachineSettings().userName;
    if (user.empty() || user.find_first_of(u"\\/:") != std::u16string::npos) {
        return {};
    }
    return platform::WideToAnsi(u"C:\\Users\\" + user + u"\\AppData\\Roaming");
}

bool CreateFolder(const std::string& windowsPath) {
    fs::path host = HostOf(windowsPath);
    if (host.empty()) {
        return false;
    }
    std::error_code ec;
    fs::create_directories(host, ec);
    return fs::is_directory(host, ec);
}

} // namespace

std::string FaxWorkFolder() {
    std::string appData = AppDataFolder();
    if (appData.empty()) {
        return {};
    }
    std::string dureve = appData + "\\DUREVE";
    std::string fax = dureve + "\\Fax\\";
    if (fax.size() >= kMaxPathChars || !CreateFolder(dureve) || !CreateFolder(fax)) {
        return {};
    }
    return fax;
}

BOOL GetQuenloDir(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return FALSE;
    }
    std::string folder = FaxWorkFolder();
    std::size_t n = std::min({folder.size(), static_cast<std::size_t>(size) - 1, kMaxPathChars - 1});
    std::memcpy(buffer, folder.data(), n);
    buffer[n] = '\0';
    return TRUE;
}

FaxFileRead ReadFaxFile(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& data) {
    data.clear();
    fs::path host = HostOf(path);
    std::error_code ec;
    if (host.empty() || !fs::is_regular_file(host, ec)) {
        return FaxFileRead::Missing;
    }
    std::ifstream in(host, std::ios::binary);
    if (!in) {
        return FaxFileRead::Missing;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0) {
        return FaxFileRead::Failed;
    }
    if (static_cast<std::uint64_t>(size) > limit) {
        return FaxFileRead::TooLarge;
    }
    in.seekg(0, std::ios::beg);
    try {
        data.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return FaxFileRead::Failed;
    }
    if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size)) {
        data.clear();
        return FaxFileRead::Failed;
    }
    return FaxFileRead::Ok;
}

bool FaxFileSize(const std::string& path, std::uint64_t& size) {
    fs::path host = HostOf(path);
    std::error_code ec;
    if (host.empty() || !fs::is_regular_file(host, ec)) {
        return false;
    }
    size = fs::file_size(host, ec);
    return !ec;
}

bool FaxFileExists(const std::string& path) {
    std::uint64_t size = 0;
    return FaxFileSize(path, size);
}

bool DeleteFaxFile(const std::string& path) {
    fs::path host = HostOf(path);
    std::error_code ec;
    return !host.empty() && fs::is_regular_file(host, ec) && fs::remove(host, ec);
}
