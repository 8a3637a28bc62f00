#include "machine_leftovers.h"

#include "installer_medium.h"
#include "queue_jobs.h"
#include "error_words.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

#include "platform/known_folders.h"
#include "platform/machine.h"
#include "platform/machine_database.h"
#include "platform/paths.h"
#include "platform/protected_files.h"
#include "platform/services.h"
#include "platform/spooler.h"
#include "platform/snapshot.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "platform_testing/programs.h"

namespace zeruv_run {
namespace {

namespace fs = std::filesystem;

fs::path FreshFolder(const fs::path& machine) { return machine / "fresh"; }

// What the main job's runs changed against the fresh machine, a subject
// (DifferenceSubject) a line.
fs::path PackageChangesFile(const fs::path& machine) { return machine / "package-changes.txt"; }

// Where a difference lies, by the Windows path it names, as Windows keeps
// each kind of record.
struct Place {
    const char* kind;
    const char* path; // found anywhere in the difference's line, without case
};
constexpr Place kPlaces[] = {
    {"queue", "\\control\\print\\printers\\"},
    {"driver", "\\control\\print\\environments\\"},
    {"monitor", "\\control\\print\\monitors\\"},
    {"port", "\\control\\print\\ports"},
    {"job", "\\spool\\printers\\"},
    {"driver-store package", "\\driverstore\\filerepository\\"},
    {"INF copy", "c:\\windows\\inf\\"},
    {"service", "\\currentcontrolset\\services\\"},
    {"device", "\\currentcontrolset\\enum\\"},
    {"device", "\\currentcontrolset\\control\\deviceclasses\\"},
    {"device", "\\currentcontrolset\\control\\class\\"},
};

// What the package leaves on purpose, and why; the README lists the same.
struct ByDesign {
    const char* line; // the whole difference, without case
    const char* reason;
};
constexpr const char kUserWindowsKey[] =
    "the user's Windows settings key, which every Windows user has; the default printer's value in it went with "
    "the queue";
constexpr ByDesign kByDesign[] = {
    {"added key HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node",
     "the 32-bit registry view's root, which Windows has anyway; only the product's key below it is removed"},
    {"added key HKEY_USERS\\<user>\\Software\\Microsoft\\Windows NT", kUserWindowsKey},
    {"added key HKEY_USERS\\<user>\\Software\\Microsoft\\Windows NT\\CurrentVersion", kUserWindowsKey},
    {"added key HKEY_USERS\\<user>\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows", kUserWindowsKey},
    {"changed service WiaRpc (running -> stopped)",
     "a dependant of the still-image service, which the uninstall stops around its own; it starts on demand"},
    {"added key HKEY_USERS\\<user>\\Software\\UpdateKeeper",
     "the maker's update tool's key, kept for every product it looks after; only the model's key below it is removed"},
    {"added folder C:\\Windows\\twain_32", "Windows' own TWAIN folder, which Windows has anyway; only the model's folder below it is removed"},
};

// The logged-on user's key under HKEY_USERS, by its SID, as "<user>".
std::string WithUserAsMarker(std::string line) {
    const std::string users = "HKEY_USERS\\S-1-5-21-";
    if (const std::size_t at = line.find(users); at != std::string::npos) {
        const std::size_t sid = at + 11, end = line.find('\\', sid);
        line.replace(sid, end == std::string::npos ? std::string::npos : end - sid, "<user>");
    }
    return line;
}

// A port a monitor keeps below its own key: "Monitors\<monitor>\Ports\<port>".
constexpr Place kMonitorPort{"port", "\\ports\\"};

// The place whose path `text` holds, compared without case, and where it
// ends in the text; null when it names none.
const Place* PlaceIn(const std::u16string& text, std::size_t& end) {
    const std::u16string folded = platform::FoldCase(text);
    for (const Place& place : kPlaces) {
        const std::u16string path = platform::FoldCase(platform::ToUtf16(place.path));
        if (const std::size_t at = folded.find(path); at != std::u16string::npos) {
            end = at + path.size();
            if (std::string_view(place.kind) == "monitor") {
                const std::u16string ports = platform::FoldCase(platform::ToUtf16(kMonitorPort.path));
                const std::size_t name = folded.find(u'\\', end);
                if (name != std::u16string::npos && folded.compare(name, ports.size(), ports) == 0) {
                    end = name + ports.size();
                    return &kMonitorPort;
                }
            }
            return &place;
        }
    }
    return nullptr;
}

std::string KindOf(const std::string& line) {
    std::size_t end = 0;
    if (const Place* place = PlaceIn(platform::ToUtf16(line), end))
        return place->kind;
    return line.find(" key ") != std::string::npos || line.find(" value ") != std::string::npos ? "registry" : "file";
}

// The name a difference touches: the record below its kind's place (the
// queue's, the driver's...), else the last part of its path.
std::string NameTouched(const std::string& line) {
    std::string subject = DifferenceSubject(line);
    subject = subject.starts_with("value \"") ? subject.substr(subject.find("\" in ") + 5)
                                              : subject.substr(subject.find(' ') + 1);
    const std::u16string path = platform::ToUtf16(subject);
    std::size_t start = 0;
    if (PlaceIn(path, start) && start < path.size())
        return platform::ToUtf8(path.substr(start, path.find(u'\\', start) - start));
    return platform::ToUtf8(path.substr(path.find_last_of(u'\\') + 1));
}

// A printer device's configuration flags, of whichever device.
constexpr char kDeviceFlags[] = "changed value \"ConfigFlags\" in HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\";

std::string ReasonFor(const std::string& line) {
    if (line.starts_with(kDeviceFlags))
        return "the reinstall flag of a USB printer device, which the uninstall sets so that Windows gives the printer "
               "a driver when it next finds it";
    const std::string general = WithUserAsMarker(line);
    for (const ByDesign& entry : kByDesign)
        if (platform::EqualsNoCase(platform::ToUtf16(general), platform::ToUtf16(entry.line)))
            return entry.reason;
    return {};
}

// The records the snapshot of keys and files does not show: each
// service's state and each job of each queue, by "<kind>\t<id>".
struct Record {
    std::string kind, name, state;
};
using Records = std::map<std::string, Record>;

std::string StateName(DWORD state) {
    switch (state) {
    case SERVICE_STOPPED:
        return "stopped";
    case SERVICE_RUNNING:
        return "running";
    case SERVICE_PAUSED:
        return "paused";
    default:
        return "changing (state " + std::to_string(state) + ")";
    }
}

Records ServicesAndJobs(const platform::MachineSnapshot& snapshot) {
    Records records;
    const std::u16string services = u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\";
    for (const auto& [folded, key] : snapshot.keys)
        if (key.path.size() > services.size() &&
            platform::EqualsNoCase(std::u16string_view(key.path).substr(0, services.size()), services) &&
            key.path.find(u'\\', services.size()) == std::u16string::npos) {
            const std::u16string name = key.path.substr(services.size());
            records["service\t" + platform::ToUtf8(platform::FoldCase(name))] = {
                "service", platform::ToUtf8(name), StateName(platform::ServiceState(name))};
        }
    ForEachQueuedJob(PRINTER_ACCESS_USE, [&](const PRINTER_INFO_2W& queue, HANDLE, const JOB_INFO_2W& job) {
        const std::string queueName = platform::ToUtf8(queue.pPrinterName);
        records["job\t" + queueName + "\t" + std::to_string(job.JobId)] = {
            "job",
            std::to_string(job.JobId) + " \"" + (job.pDocument ? platform::ToUtf8(job.pDocument) : "") +
                "\" in queue \"" + queueName + "\"",
            job.Status & JOB_STATUS_SPOOLING ? "spooling" : "spooled"};
    });
    return records;
}

// One line per record added, removed or changed, in the snapshot's manner.
std::vector<std::string> DiffRecords(const Records& before, const Records& after) {
    std::vector<std::string> lines;
    for (const auto& [id, record] : after) {
        const auto old = before.find(id);
        if (old == before.end())
            lines.push_back("added " + record.kind + " " + record.name + " (" + record.state + ")");
        else if (old->second.state != record.state)
            lines.push_back("changed " + record.kind + " " + record.name + " (" + old->second.state + " -> " +
                            record.state + ")");
    }
    for (const auto& [id, record] : before)
        if (!after.count(id))
            lines.push_back("removed " + record.kind + " " + record.name + " (" + record.state + ")");
    return lines;
}

} // namespace

bool KeepFreshMachine(std::string& error) {
    const fs::path machine = platform::MachineRoot();
    const fs::path fresh = FreshFolder(machine);
    std::error_code ec;
    if (fs::exists(fresh / "machine.db", ec))
        return true;
    fs::remove_all(fresh, ec);
    // What earlier runs changed was against another fresh machine.
    fs::remove(PackageChangesFile(machine), ec);
    fs::create_directories(fresh, ec);
    // The installer medium is the disc in the drive, not the machine's: the
    // copy leaves it out, as the comparison does.
    const fs::path medium = platform::HostPath(kInstallerMedium);
    for (fs::recursive_directory_iterator it(machine / "fs", ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path() == medium) {
            it.disable_recursion_pending();
            continue;
        }
        const fs::path target = fresh / "fs" / fs::relative(it->path(), machine / "fs");
        if (it->is_directory())
            fs::create_directories(target, ec);
        else
            fs::copy_file(it->path(), target, ec);
    }
    // The database last, through SQLite and never by copying its files (see
    // CopyMachineDatabase), under a name of its own until it is whole: a
    // copy without its database is no fresh machine.
    const fs::path partial = fresh / "machine.db.partial";
    DWORD copied = ERROR_SUCCESS;
    // What the fresh machine holds is the system's: no product removes it.
    if (!ec && (copied = platform::ProtectMachineFolders()) == ERROR_SUCCESS &&
        (copied = platform::CopyMachineDatabase(partial)) == ERROR_SUCCESS)
        fs::rename(partial, fresh / "machine.db", ec);
    if (ec || copied != ERROR_SUCCESS) {
        const bool full = copied == ERROR_DISK_FULL || platform_testing::OutOfRoom(ec, fresh);
        error = (full ? "the disk is full: " : "") + std::string("cannot keep a copy of the fresh machine in ") +
                fresh.string() + ": " + (ec ? ec.message() : zeruv_host::ErrorWords(copied));
        fs::remove_all(fresh, ec);
        return false;
    }
    return true;
}

std::vector<std::string> DifferencesInShort(const std::vector<Leftover>& differences) {
    constexpr std::size_t kNamesShown = 3;
    struct Kind {
        std::string kind;
        std::size_t count = 0;
        std::vector<std::string> names; // distinct, in order
    };
    std::vector<Kind> kinds;
    for (const Leftover& difference : differences) {
        auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const Kind& k) { return k.kind == difference.kind; });
        if (kind == kinds.end())
            kind = kinds.insert(kinds.end(), Kind{difference.kind});
        ++kind->count;
        const std::string name = NameTouched(difference.difference);
        if (!name.empty() && std::find(kind->names.begin(), kind->names.end(), name) == kind->names.end())
            kind->names.push_back(name);
    }
    std::vector<std::string> lines;
    for (const Kind& kind : kinds) {
        std::string line = kind.kind + ": " + std::to_string(kind.count);
        for (std::size_t i = 0; i < std::min(kind.names.size(), kNamesShown); ++i)
            line += (i == 0 ? " (" : ", ") + kind.names[i];
        if (!kind.names.empty())
            line += kind.names.size() > kNamesShown ? ", ...)" : ")";
        lines.push_back(line);
    }
    return lines;
}

std::string DifferenceSubject(const std::string& line) {
    const std::size_t verbEnd = line.find(' ');
    if (verbEnd == std::string::npos)
        return line;
    const std::string verb = line.substr(0, verbEnd);
    std::string subject = line.substr(verbEnd + 1);
    const std::string kind = subject.substr(0, subject.find(' '));
    // The lines that end in details: a key's never do, nor a folder added
    // or a file or folder removed, whose paths may end in ")" themselves.
    const bool details = kind == "value" || kind == "service" || kind == "job" ||
                         (kind == "file" && verb != "removed") || (kind == "folder" && verb == "changed");
    if (details && subject.ends_with(")")) {
        // The details may hold parentheses of their own: a file's old name,
        // a service "changing (state 3)".
        int depth = 0;
        for (std::size_t at = subject.size(); at-- > 0;) {
            if (subject[at] == ')') {
                ++depth;
            } else if (subject[at] == '(' && --depth == 0) {
                subject.resize(at > 0 && subject[at - 1] == ' ' ? at - 1 : at);
                break;
            }
        }
    }
    // A path that turned from a file into a folder is the same path.
    if (kind == "file" || kind == "folder")
        subject = "path" + subject.substr(kind.size());
    return subject;
}

namespace {

// Subjects compared as Windows compares the names in them.
std::string Folded(const std::string& subject) { return platform::ToUtf8(platform::FoldCase(platform::ToUtf16(subject))); }

// The subjects noted so far, folded; false when nothing was noted.
bool NotedPackageChanges(const fs::path& machine, std::set<std::string>& folded, std::set<std::string>* asNoted = nullptr) {
    std::ifstream in(PackageChangesFile(machine));
    if (!in)
        return false;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) {
            folded.insert(Folded(line));
            if (asNoted)
                asNoted->insert(line);
        }
    return true;
}

} // namespace

bool NotePackageChanges(const std::vector<Leftover>& differences, std::string& error) {
    const fs::path machine = platform::MachineRoot();
    std::set<std::string> folded, noted;
    NotedPackageChanges(machine, folded, &noted);
    for (const Leftover& difference : differences) {
        const std::string subject = DifferenceSubject(difference.difference);
        if (folded.insert(Folded(subject)).second)
            noted.insert(subject);
    }
    // Whole or not at all: a note cut short would count the rest as others'.
    const fs::path file = PackageChangesFile(machine), partial = file.string() + ".partial";
    std::ofstream out(partial, std::ios::trunc);
    for (const std::string& subject : noted)
        out << subject << "\n";
    out.close();
    const bool written = !out.fail();
    std::error_code ec;
    if (written)
        fs::rename(partial, file, ec);
    if (!written || ec) {
        fs::remove(partial, ec);
        error = "cannot note what the install changed in " + file.string();
        return false;
    }
    return true;
}

bool MachineLeftovers(std::vector<Leftover>& leftovers, std::string& error) {
    const fs::path machine = platform::MachineRoot();
    const fs::path fresh = FreshFolder(machine);
    std::error_code ec;
    if (!fs::exists(fresh / "machine.db", ec)) {
        error = "no copy of the fresh machine in " + fresh.string() + ": the main job has not installed here";
        return false;
    }
    // Read afresh: this process's connection to the machine, opened before
    // the installer's processes wrote, was seen to read the fresh machine's
    // state on a user's first run.
    platform::SetMachineRoot(machine);
    const platform::MachineSnapshot now = platform::TakeMachineSnapshot();
    const Records recordsNow = ServicesAndJobs(now);
    platform::SetMachineRoot(fresh);
    const platform::MachineSnapshot before = platform::TakeMachineSnapshot();
    const Records recordsBefore = ServicesAndJobs(before);
    platform::SetMachineRoot(machine);
    if (now.error != ERROR_SUCCESS || before.error != ERROR_SUCCESS) {
        error = "the machine cannot be read whole";
        return false;
    }
    leftovers.clear();
    const std::string mediumPath = " " + platform::ToUtf8(kInstallerMedium);
    for (const std::string& line : platform::DiffMachineSnapshots(before, now))
        if (line.find(mediumPath + "\\") == std::string::npos && !line.ends_with(mediumPath))
            leftovers.push_back({KindOf(line), line, ReasonFor(line)});
    for (const std::string& line : DiffRecords(recordsBefore, recordsNow)) {
        const std::size_t kind = line.find(' ') + 1;
        leftovers.push_back({line.substr(kind, line.find(' ', kind) - kind), line, ReasonFor(line)});
    }
    return true;
}

namespace {

// The printer driver's temporary files ("pn", "ps" and "hea" files) in the
// user's templates folder: the package's whenever a print made them.
bool IsPrinterDriverTemporaryFile(const std::string& subject) {
    WCHAR templates[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_TEMPLATES, nullptr, 0, templates) != S_OK)
        return false;
    const std::u16string folder = u"path " + std::u16string(templates) + u"\\";
    const std::u16string path = platform::ToUtf16(subject);
    if (path.size() <= folder.size() || !platform::EqualsNoCase(path.substr(0, folder.size()), folder))
        return false;
    const std::u16string name = platform::FoldCase(path.substr(folder.size()));
    const auto folded = [](const char16_t* text) { return platform::FoldCase(text); };
    return name.find(u'\\') == std::u16string::npos && name.ends_with(folded(u".tmp")) &&
           (name.starts_with(folded(u"pn")) || name.starts_with(folded(u"ps")) || name.starts_with(folded(u"hea")));
}

} // namespace

namespace {

// What a difference did to its subject, and the subject, without the
// details: "added value "DeviceDesc" in HKEY_...\X" for "added value
// "DeviceDesc" in HKEY_...\X (REG_SZ, 38 bytes)".
std::string WhatWithoutDetails(const std::string& line) {
    return line.substr(0, line.find(' ') + 1) + DifferenceSubject(line);
}

// A value of a device's own key: the install gives a plugged device its
// driver's values, and the uninstall, taking the driver away, gives the
// device back to Windows, which finds it again with the values it had
// before the install, the device's own; their size is not the install's.
bool DeviceValue(const Leftover& left) {
    return left.kind == "device" && DifferenceSubject(left.difference).starts_with("value \"");
}

} // namespace

void MarkOthersChanges(std::vector<Leftover>& after, const std::vector<Leftover>& before) {
    std::set<std::string> noted;
    if (!NotedPackageChanges(platform::MachineRoot(), noted))
        return;
    std::set<std::string> there, deviceValues;
    for (const Leftover& left : before) {
        there.insert(left.difference);
        if (DeviceValue(left))
            deviceValues.insert(WhatWithoutDetails(left.difference));
    }
    for (Leftover& left : after) {
        const std::string subject = DifferenceSubject(left.difference);
        const bool asBefore = there.count(left.difference) ||
                              (DeviceValue(left) && deviceValues.count(WhatWithoutDetails(left.difference)));
        left.others = asBefore && !noted.count(Folded(subject)) && !IsPrinterDriverTemporaryFile(subject);
    }
}

} // namespace zeruv_run
