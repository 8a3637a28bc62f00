// What the machine's programs write (the installer's windows run hidden,
// the uninstaller's clean-up batch too) goes to a log in the machine
// folder, not into the main job's report: while an object lives, this
// process's standard output and error are the log, and the programs it
// starts inherit it.
#pragma once

#include <string>

namespace zeruv_run {

class ProgramOutputLog {
public:
    // `name`: the log's file name in the machine folder.
    explicit ProgramOutputLog(const std::string& name);
    ~ProgramOutputLog();
    ProgramOutputLog(const ProgramOutputLog&) = delete;
    ProgramOutputLog& operator=(const ProgramOutputLog&) = delete;

    // Gives this process's standard output and error back to where they
    // went before the log that lives now, if any: a run ended by a signal
    // says so on the terminal, not in the log. From any thread.
    static void GiveBackTerminal();

private:
    void GiveBackLocked();
    int savedOut_, savedErr_;
};

} // namespace zeruv_run
