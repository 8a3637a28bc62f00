#include "story.h"

#include <chrono>
#include <exception>
#include <iomanip>
#include <sstream>

namespace zeruv_run {

Story::Story(std::ostream& out, std::ostream& err, std::filesystem::path reportFolder)
    : out_(out), err_(err), folder_(std::move(reportFolder)) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
}

bool Story::Step(const std::string& action, const std::function<bool(StoryStep&)>& body) {
    StoryStep step;
    step.action = action;
    out_ << steps_.size() + 1 << ". " << action << std::endl;
    const auto start = std::chrono::steady_clock::now();
    try {
        step.ok = body(step);
    } catch (const std::exception& e) {
        step.ok = false;
        step.result = e.what();
    }
    step.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ostringstream time;
    time << std::fixed << std::setprecision(1) << step.seconds << " s";
    if (step.ok) {
        out_ << "   " << (step.result.empty() ? "done" : step.result) << " (" << time.str() << ")" << std::endl;
    } else {
        out_ << "   failed (" << time.str() << ")" << std::endl;
        err_ << "zeruv-run: " << (step.result.empty() ? "the step failed" : step.result) << std::endl;
    }
    steps_.push_back(std::move(step));
    return steps_.back().ok;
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
