// Ctrl-C (SIGINT), or the SIGTERM of a kill, in the middle of the main
// command: the run still ends on its report page, with the steps it
// finished and the one it was in marked as interrupted, and then ends as
// the signal ends a program, so that the shell that started it knows.
#pragma once

#include <ostream>

#include "story.h"
#include "story_report.h"

namespace zeruv_run {

class InterruptedRun {
public:
    // From now until the object goes, a signal ends the story and writes
    // `report`. Make it after the report, so that it goes first: a signal
    // while the report is written at the end is not heeded.
    InterruptedRun(Story& story, StoryReport& report, std::ostream& err);
    ~InterruptedRun();
    InterruptedRun(const InterruptedRun&) = delete;
    InterruptedRun& operator=(const InterruptedRun&) = delete;

    // What the watching thread does on `signal`, under the lock that the
    // object's end waits for.
    void End(int signal);

private:
    Story& story_;
    StoryReport& report_;
    std::ostream& err_;
};

} // namespace zeruv_run
