// --help of the machine's own programs: the usage on standard output, and
// nothing else done.
#pragma once

#include <cstdio>
#include <cstring>

// Whether the command line is "--help" alone; the usage is printed then.
inline bool AnsweredHelp(int argc, char** argv, const char* usage) {
    if (argc != 2 || std::strcmp(argv[1], "--help") != 0)
        return false;
    std::fputs(usage, stdout);
    return true;
}
