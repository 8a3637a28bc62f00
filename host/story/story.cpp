#include "story.h"

#include <chrono>
#include <exception>
#include <iomanip>
#include <sstream>

#include "platform_testing/programs.h"

namespace zeruv_run {

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// "1.5 s"
std::string Seconds(double seconds) {
    std::ostringstream time;
    time << std::fixed << std::setprecision(1) << seconds << " s";
    return time.str();
}

} // namespace

std::string SaidWhenTheDiskIsFull(const std::string& why, const std::filesystem::path& folder,
                                  const std::error_code& failed) {
    constexpr char kDiskFull[] = "the disk is full";
    if (why.find(kDiskFull) != std::string::npos || !platform_testing::OutOfRoom(failed, folder))
        return why;
    return kDiskFull + (": " + why);
}

Story::Story(std::ostream& out, std::ostream& err, std::filesystem::path reportFolder)
    : out_(out), err_(err), folder_(std::move(reportFolder)) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
}

bool Story::Step(const std::string& action, const std::function<bool(StoryStep&)>& body) {
    StoryStep step;
    step.action = action;
    {
        std::lock_guard lock(mutex_);
        if (interrupted_)
            return false;
        current_ = action;
        started_ = std::chrono::steady_clock::now();
        out_ << steps_.size() + 1 << ". " << action << std::endl;
    }
    try {
        step.ok = body(step);
    } catch (const std::exception& e) {
        step.ok = false;
        step.result = e.what();
    }
    if (!step.ok)
        step.result = SaidWhenTheDiskIsFull(step.result.empty() ? "the step failed" : step.result, folder_);
    std::lock_guard lock(mutex_);
    // An interrupted step was kept as such; whatever came of it is not told.
    if (interrupted_)
        return false;
    current_.clear();
    step.seconds = SecondsSince(started_);
    if (step.ok) {
        out_ << "   " << (step.result.empty() ? "done" : step.result) << " (" << Seconds(step.seconds) << ")"
             << std::endl;
    } else {
        out_ << "   failed (" << Seconds(step.seconds) << ")" << std::endl;
        err_ << "zeruv-run: " << (step.result.empty() ? "the step failed" : step.result) << std::endl;
    }
    steps_.push_back(std::move(step));
    return steps_.back().ok;
}

void Story::Interrupt(const std::string& why) {
    std::lock_guard lock(mutex_);
    if (interrupted_)
        return;
    interrupted_ = true;
    if (current_.empty())
        return;
    StoryStep step;
    step.action = current_;
    step.result = why;
    step.seconds = SecondsSince(started_);
    out_ << "   interrupted (" << Seconds(step.seconds) << ")" << std::endl;
    steps_.push_back(std::move(step));
}

std::vector<StoryStep> Story::Steps() const {
    std::lock_guard lock(mutex_);
    return steps_;
}

bool Story::AddPicture(StoryStep& step, const std::filesystem::path& source, const std::string& name,
                       const std::string& caption) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(source, ec))
        return false;
    std::filesystem::copy_file(source, folder_ / name, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        return false;
    step.pictures.push_back({name, caption});
    return true;
}

} // namespace zeruv_run
