// The main job's folders: the machine folder must be a folder this user can
// write (made when missing) that no other run of the main job is using, nor
// any program an earlier run started, and the pictures folder inside it.
#pragma once

#include <filesystem>
#include <string>

namespace zeruv_run {

// Makes the folder when missing; false with one line saying why when it is
// a file, cannot be made or cannot be written.
bool PrepareFolder(const std::filesystem::path& folder, const std::string& what, std::string& error);

// Takes the machine folder for this run alone, until the process ends, however
// it ends (the system drops the lock of a killed run); false with one line
// naming the run that has it when another run of the main job does.
bool TakeMachineFolder(const std::filesystem::path& folder, std::string& error);

// No program of the machine runs, whoever started it: the programs an
// earlier run started end with it, and one still ending is given a few
// seconds; one started by hand runs until its user ends it. False with one
// line naming each (program and process id) when one still runs: this run
// would copy over its files, and a second installer would meet the first.
bool NoMachineProgramRunning(const std::filesystem::path& folder, std::string& error);

} // namespace zeruv_run
