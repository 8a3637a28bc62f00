// zeruv-fixture's fax commands: a fixture fax queue and the job information
// the address book would leave for a fax job.
#pragma once

#include <filesystem>

namespace zeruv_fixture {

extern const char* const kFaxUsage;

// argv[1] is the command; -1 when it is not one of the fax commands, else
// the exit code (0 done, 1 failed, 2 bad command line).
int RunFaxCommand(int argc, char** argv, const std::filesystem::path& programFolder);

} // namespace zeruv_fixture
