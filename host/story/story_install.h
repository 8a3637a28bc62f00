// The install and uninstall steps of the main job's story.
#pragma once

#include <filesystem>
#include <string>

#include "installer_medium.h"
#include "story.h"

namespace zeruv_run {

// The package installed from its medium in `language` as its user does:
// Autorun starts the installer, whose user walks its pages (language,
// licence, main page, wired network, the search finding the network
// printer that this process plays on its own loopback, install, finish),
// each page a step with its picture; the last step lists what the install
// changed against the fresh machine. False when a step failed (it says why).
bool InstallStory(Story& story, const std::filesystem::path& bin, const std::u16string& language,
                  InstalledQueues& queues);

// The package taken off the machine as a user does from Windows' list of
// installed programs (its pages pictured), then what the machine still holds
// against the fresh machine, a line each.
bool UninstallStory(Story& story);

} // namespace zeruv_run
