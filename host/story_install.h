// The install and uninstall steps of the main job's story.
#pragma once

#include <filesystem>
#include <string>

#include "installer_medium.h"
#include "story.h"

namespace zeruv_run {

// The package installed from its medium in `language`; false when the
// install failed (the step says why).
bool InstallStory(Story& story, const std::filesystem::path& bin, const std::u16string& language,
                  InstalledQueues& queues);

// The package taken off the machine as a user does from Windows' list of
// installed programs, then what the machine still holds against the fresh
// machine, a line each.
bool UninstallStory(Story& story);

} // namespace zeruv_run
