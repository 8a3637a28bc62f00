#include "story_report.h"

#include <exception>

#include "report_page.h"
#include "story_record.h"

namespace zeruv_run {

namespace fs = std::filesystem;

StoryReport::StoryReport(const Story& story, fs::path machine, std::string title, std::ostream& out,
                         std::ostream& err)
    : story_(story), machine_(std::move(machine)), title_(std::move(title)), out_(out), err_(err) {
    std::error_code ec;
    // The registry database is the first thing a machine gets.
    fresh_ = !fs::exists(machine_ / "machine.db", ec);
}

StoryReport::~StoryReport() {
    if (written_)
        return;
    try {
        Write();
    } catch (const std::exception& e) {
        err_ << "zeruv-run: the report page was not written: " << e.what() << std::endl;
    }
}

// A damaged record is kept for whoever wants to look into it, under a name
// no earlier one has, and the record starts again with this run.
void StoryReport::SetDamagedRecordAside(const fs::path& record) {
    fs::path aside = record.string() + ".damaged";
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n)
        aside = record.string() + ".damaged-" + std::to_string(n);
    fs::rename(record, aside, ec);
    err_ << "zeruv-run: the record of the earlier runs " << record.string() << " is damaged"
         << (ec ? std::string() : ", kept as " + aside.filename().string())
         << "; the report page starts again with this run" << std::endl;
}

fs::path StoryReport::Write() {
    written_ = true;
    const fs::path record = story_.Folder() / "story.xml";
    std::vector<StoryRun> runs;
    if (!fresh_ && !ReadStoryRuns(record, runs))
        SetDamagedRecordAside(record);
    runs.push_back({title_, story_.Steps()});
    std::string error;
    // Without its record a later run's page lacks this run; this page still shows it.
    if (!SaveStoryRuns(record, runs, error))
        err_ << "zeruv-run: " << SaidWhenTheDiskIsFull("the run's steps were not kept: " + error, machine_)
             << std::endl;
    const fs::path page = WriteReportPage(machine_, runs, error);
    if (page.empty()) {
        err_ << "zeruv-run: " << SaidWhenTheDiskIsFull("the report page was not written: " + error, machine_)
             << std::endl;
        return {};
    }
    out_ << "Report: " << FileAddress(page) << std::endl;
    return page;
}

} // namespace zeruv_run
