// The main job's uninstall step: the package taken off the machine the way
// a user does it from Windows' list of installed programs.
#pragma once

#include <string>
#include <vector>

namespace zeruv_run {

// Runs the command line of the uninstall entry of the model the medium's
// configuration names, in the machine; its user deletes all, clicks Finish
// and restarts later. Waits for the batch the uninstaller leaves behind.
// False with one line in `error` when there is no entry or it failed.
// A clean-up batch an earlier, killed run left in the Windows folder is
// taken away first and named in `earlierBatches` (with why, if it stays);
// only this run's batch decides how this run ends.
bool UninstallPackage(std::string& error, std::vector<std::string>* earlierBatches = nullptr);

} // namespace zeruv_run
