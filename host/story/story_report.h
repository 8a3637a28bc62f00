// The end of every run of the main job, however it ends: the run's steps
// added to the machine's record in the report folder (a fresh machine
// starts a fresh record), the report page written from the whole record,
// and its address printed as the command's last line.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "story.h"

namespace zeruv_run {

class StoryReport {
public:
    // Call before the story's first step: a machine folder that holds no
    // machine yet is fresh.
    StoryReport(const Story& story, std::filesystem::path machine, std::string title, std::ostream& out,
                std::ostream& err);
    // Writes the report when Write() was not called.
    ~StoryReport();
    StoryReport(const StoryReport&) = delete;
    StoryReport& operator=(const StoryReport&) = delete;

    // Saves the record and writes the page; its path, or an empty one
    // (with a line on `err`) when it could not be written.
    std::filesystem::path Write();

private:
    void SetDamagedRecordAside(const std::filesystem::path& record);

    const Story& story_;
    std::filesystem::path machine_;
    std::string title_;
    std::ostream& out_;
    std::ostream& err_;
    bool fresh_ = false;
    bool written_ = false;
};

} // namespace zeruv_run
