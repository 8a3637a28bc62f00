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
};

// The differences of the machine from the kept fresh machine, in the
// snapshot's order. False with one line in `error` when there is no fresh
// machine or a snapshot cannot be read.
bool MachineLeftovers(std::vector<Leftover>& leftovers, std::string& error);

// The differences in short, a line per kind in the order the kinds first
// come: how many, and the first few names they touch (a queue's, a
// driver's, a file's...), e.g. "queue: 12 (CORVANE ... 0000, ...)".
std::vector<std::string> DifferencesInShort(const std::vector<Leftover>& differences);

} // namespace zeruv_run
