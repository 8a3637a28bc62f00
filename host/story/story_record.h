// The steps of every run of the main job on one machine, kept in its report
// folder, so a later run (the uninstall) shows on the same report page as
// the install before it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "story.h"

namespace zeruv_run {

struct StoryRun {
    std::string title; // what the run did, in words
    std::vector<StoryStep> steps;
};

// The runs kept in `file`; none when it is missing or unreadable.
std::vector<StoryRun> LoadStoryRuns(const std::filesystem::path& file);

// The runs kept in `file` (none when it is missing); false, with none, when
// the file is there but damaged: not a record of runs.
bool ReadStoryRuns(const std::filesystem::path& file, std::vector<StoryRun>& runs);

// Replaces `file` with `runs` whole (written beside it, then renamed).
bool SaveStoryRuns(const std::filesystem::path& file, const std::vector<StoryRun>& runs, std::string& error);

} // namespace zeruv_run
