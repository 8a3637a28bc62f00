// The report page: "report.html" in the machine folder, every run of the
// main job on the machine with its steps in order, each step's pictures
// (kept in the "report" folder beside the page), spool files, machine
// differences and time. Plain HTML: no script, nothing fetched, every link
// relative, so it opens from the folder in any browser.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "story_record.h"

namespace zeruv_run {

// The folder of the pictures, relative to the page.
constexpr char kReportFolderName[] = "report";

// The page for `runs`; `machine` is the folder the page lies in (its
// pictures' sizes are read from its report folder).
std::string ReportPageHtml(const std::filesystem::path& machine, const std::vector<StoryRun>& runs);

// Writes the page as `machine`/report.html; returns its path, or an empty
// path with `error` set.
std::filesystem::path WriteReportPage(const std::filesystem::path& machine, const std::vector<StoryRun>& runs,
                                      std::string& error);

// The file's "file://" address, for a browser's address bar.
std::string FileAddress(const std::filesystem::path& file);

} // namespace zeruv_run
