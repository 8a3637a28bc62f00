// Runs Debian's python3 on a program with one argument and returns what it
// printed; a failing program fails the test with its output.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace contacts_test {

inline std::string RunPython3(const std::string& program, const std::string& argument) {
    auto script = std::filesystem::temp_directory_path() / ("faxcontacts_" + std::to_string(::getpid()) + ".py");
    std::ofstream(script) << program;
    std::string command = "/usr/bin/python3 " + script.string() + " '" + argument + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "python3 could not be started";
        return output;
    }
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    int status = pclose(pipe);
    std::filesystem::remove(script);
    EXPECT_EQ(status, 0) << output;
    return output;
}

} // namespace contacts_test
