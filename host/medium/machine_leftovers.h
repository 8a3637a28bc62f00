// What a machine holds beyond the fresh machine it was before the package
// was first installed: the main job's check after an uninstall.
#pragma once

#include <string>
#include <vector>

namespace zeruv_run {

// Keeps a copy of the machine as it is now (its drives and its database)
// in the machine folder's "fresh" folder, unless one is kept already.
// False with one line in `error` when it cannot be copied.
bool KeepFreshMachine(std::string& error);

// One difference from the fresh machine: what it is ("queue", "driver",
// "port", "monitor", "job", "driver-store package", "INF copy", "service",
// "device", "registry", "file"), the difference as the snapshot states it,
// and why it is left when the package leaves it by design (else empty).
struct Leftover {
    std::string kind;
    std::string difference;
    std::string reason;
    // Not the package's: another program changed it after the main job's
    // runs (a port it made, a device plugged in); see MarkOthersChanges.
    bool others = false;
};

// The differences of the machine from the kept fresh machine, in the
// snapshot's order. False with one line in `error` when there is no fresh
// machine or a snapshot cannot be read.
bool MachineLeftovers(std::vector<Leftover>& leftovers, std::string& error);

// Notes what a run of the main job changed, as MachineLeftovers gave it at
// the end of an install or of the package's use, beside what earlier runs
// changed since the fresh machine was kept: all that is the package's. False
// with one line in `error` when the note cannot be written.
bool NotePackageChanges(const std::vector<Leftover>& differences, std::string& error);

// Marks what other programs changed after the main job's runs, among the
// leftovers `after` an uninstall: each that the leftovers `before` it
// already held as it stands (the uninstall did not make or touch it), that
// no noted run changed, and that is none of the files the package's
// programs make as they run (the printer driver's temporary files). Marks
// nothing where no run was noted.
void MarkOthersChanges(std::vector<Leftover>& after, const std::vector<Leftover>& before);

// What a difference line is about, without what happened to it and its
// details: "key HKEY_...\X" for "added key HKEY_...\X", "value "V" in
// HKEY_...\X" for "changed value "V" in HKEY_...\X (REG_SZ, 4 bytes -> ...)",
// "path C:\Y" for a file or folder added, changed or removed.
std::string DifferenceSubject(const std::string& line);

// The differences in short, a line per kind in the order the kinds first
// come: how many, and the first few names they touch (a queue's, a
// driver's, a file's...), e.g. "queue: 12 (CORVANE ... 0000, ...)".
std::vector<std::string> DifferencesInShort(const std::vector<Leftover>& differences);

} // namespace zeruv_run
