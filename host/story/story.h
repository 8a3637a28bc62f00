// The main job's story: the steps a user takes through the package, each
// told on one line as it starts and one as it ends (flushed, so a run that
// stops shows where), timed, with what the step showed (pictures of windows
// and pages, spool files, machine differences) kept for the report page.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace zeruv_run {

struct StoryPicture {
    std::string file;    // a file name in the report folder
    std::string caption; // what it shows
    bool page = false;   // a printed page (else a window, shown at its own size)
};

struct StorySpoolFile {
    std::string job;         // which job, in words
    std::string windowsPath; // as Windows names the spool file
    std::uintmax_t bytes = 0;
};

struct StoryStep {
    std::string action; // what the user does
    std::string result; // what came of it, one line
    bool ok = false;
    double seconds = 0;
    std::vector<StoryPicture> pictures;
    std::vector<StorySpoolFile> spoolFiles;
    std::vector<std::string> machineDifferences; // in short, a line each
    std::string differencesTitle;                // what the lines are, in words
};

// `why` a step or the run failed, led by "the disk is full: " when the disk
// of `folder` has no room left (or the error `failed` says so): a failure
// there, whatever it was doing (a picture, a copy, a program that ended),
// fails for that.
std::string SaidWhenTheDiskIsFull(const std::string& why, const std::filesystem::path& folder,
                                  const std::error_code& failed = {});

class Story {
public:
    // `reportFolder` holds the pictures the steps keep (made when missing).
    // A failed step's words go to `err` as one line, "zeruv-run: <why>".
    Story(std::ostream& out, std::ostream& err, std::filesystem::path reportFolder);

    // Prints the action, runs the body, prints its result and time; the
    // step is kept whatever the body answers. A body that throws fails
    // its step with the exception's words. Returns the body's answer
    // (false once the story was interrupted).
    bool Step(const std::string& action, const std::function<bool(StoryStep&)>& body);

    // Ends the story from another thread (a signal's): the step under way
    // is kept as failed with `why`, and nothing after it is told or kept.
    void Interrupt(const std::string& why);

    // Copies a picture into the report folder as `name` and names it in
    // the step; false (and nothing named) when the source is missing.
    bool AddPicture(StoryStep& step, const std::filesystem::path& source, const std::string& name,
                    const std::string& caption);

    const std::filesystem::path& Folder() const { return folder_; }
    // The steps kept so far; a copy, as an interruption may add one.
    std::vector<StoryStep> Steps() const;
    std::ostream& Out() { return out_; }

private:
    std::ostream& out_;
    std::ostream& err_;
    std::filesystem::path folder_;
    mutable std::mutex mutex_; // the steps, the step under way and the interruption
    std::vector<StoryStep> steps_;
    std::string current_; // the action of the step under way, if any
    std::chrono::steady_clock::time_point started_;
    bool interrupted_ = false;
};

} // namespace zeruv_run
