#include "plugin/custom_paper_list.h"

#include <sys/stat.h>

#include <mutex>
#include <optional>
#include <string>

#include "cfgfile/settings_store.h"
#include "platform/machine.h"
#include "platform/machine_settings.h"
#include "platform/paths.h"

namespace {

struct FileIdentity {
    std::u16string path;
    std::filesystem::path host;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileIdentity& o) const {
        return path == o.path && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

std::optional<FileIdentity> IdentityOf(const std::u16string& path) {
    std::filesystem::path host = platform::HostPath(path);
    struct stat info {};
    if (host.empty() || ::stat(host.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{path, host, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

std::optional<FileIdentity> CurrentIdentity() {
    std::u16string path;
    if (!printprops::GetSettingsFilePath(path)) {
        return std::nullopt;
    }
    return IdentityOf(path);
}

// The machine and user whose file the kept identities are.
std::filesystem::path gKeptRoot;
std::u16string gKeptUser;

bool SameOwner() {
    return platform::MachineRoot() == gKeptRoot && platform::GetMachineSettings().userName == gKeptUser;
}

// The identity of the file last seen, checked on its known host path. The
// user's settings path and the folders on it are found again only when the
// file is gone or the user is another (finding them walks every folder of
// the machine path).
std::optional<FileIdentity> QuickIdentity(const std::optional<FileIdentity>& last) {
    if (!last || !SameOwner()) {
        return CurrentIdentity();
    }
    struct stat info {};
    if (::stat(last->host.c_str(), &info) != 0) {
        return CurrentIdentity();
    }
    return FileIdentity{last->path, last->host, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

struct Kept {
    std::optional<FileIdentity> prepared; // the file as the last prepare left it
    std::optional<FileIdentity> read;     // the file `papers` were read from
    std::vector<CustomPaperRecord> papers; // every record that loaded, up to the listed count
};

std::mutex gLock;
Kept gKept;

std::vector<CustomPaperRecord> LoadFromStore() {
    std::vector<CustomPaperRecord> papers;
    printprops::CCustomPaperStore store;
    printprops::CNameList names;
    int count = store.List(&names, names.Count());
    for (int i = 0; i < count && papers.size() < kListedCustomPapers; ++i) {
        CustomPaperRecord record{};
        if (store.Load(names.Name(i), record.data(), printprops::kCustomPaperRecordSize)) {
            papers.push_back(record);
        }
    }
    return papers;
}

} // namespace

std::vector<CustomPaperRecord> ReadCustomPapers(std::size_t max, bool prepare) {
    std::lock_guard<std::mutex> hold(gLock);
    std::optional<FileIdentity> now = QuickIdentity(gKept.read);
    if (prepare && !(now && gKept.prepared == now)) {
        printprops::PrepareSettingsFile();
        now = CurrentIdentity();
        gKept.prepared = now;
    }
    if (!now || gKept.read != now) {
        gKept.papers = LoadFromStore();
        // A file that changes while it is read gets another identity, so it is
        // read again next time; a missing one the read has just created.
        gKept.read = now ? now : CurrentIdentity();
        gKeptRoot = platform::MachineRoot();
        gKeptUser = platform::GetMachineSettings().userName;
    }
    std::vector<CustomPaperRecord> papers = gKept.papers;
    if (papers.size() > max) {
        papers.resize(max);
    }
    return papers;
}

void ForgetCustomPapers() {
    std::lock_guard<std::mutex> hold(gLock);
    gKept = Kept{};
    gKeptRoot.clear();
    gKeptUser.clear();
}
