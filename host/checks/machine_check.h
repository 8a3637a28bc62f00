// The host programs that work on a machine the main command set up
// (zeruv-sheet, the print command) check first that there is one: the
// platform would otherwise make a fresh, empty machine wherever
// ZERUV_MACHINE (or its default) points.
#pragma once

#include <filesystem>
#include <string>

namespace zeruv_host {

// True when the machine folder holds a machine whose database can be used;
// false with one line naming the folder or the database otherwise. Makes
// nothing.
bool MachineIsSetUp(std::string& error);

// Whether the folder lies on a disk mounted read-only.
bool OnReadOnlyDisk(const std::filesystem::path& folder);

// True when the machine's database can be used; false with one line naming
// the file when it is damaged or read-only (a read-only one is not written),
// or the machine folder when its whole disk is read-only.
// An empty database file beside a machine's other files is damaged; alone
// in its folder it is a machine not made yet, which this call makes.
bool MachineDatabaseIsUsable(std::string& error);

// For the commands that make a machine where there is none (the main
// command, the fixture command): true when the folder has no database
// yet, else as MachineDatabaseIsUsable. Makes nothing.
bool MachineDatabaseIsUsableOrAbsent(std::string& error);

} // namespace zeruv_host
