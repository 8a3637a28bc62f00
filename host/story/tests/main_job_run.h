// The main job in a process of its own, as a terminal starts it, for the
// tests of its runs that meet one another, end early or are killed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform_testing/temp_machine.h"

extern char** environ;

namespace main_job_test {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// zeruv-run started as the leader of a process group of its own, its
// output and error kept in files beside the machine.
class MainJobRun {
public:
    // `more` follows BIN_DIR on the command line (--uninstall).
    MainJobRun(const fs::path& folder, const std::string& name, std::vector<std::string> more = {})
        : out_(folder / (name + ".out")), err_(folder / (name + ".err")) {
        std::vector<std::string> args{(platform_testing::BuildBinDir() / "zeruv-run").string(),
                                      platform_testing::BuildBinDir().string()};
        args.insert(args.end(), more.begin(), more.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0)
            pid_ = -1;
        group_ = pid_;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    // Nothing of the run outlives the test.
    ~MainJobRun() {
        KillGroup();
        Wait();
    }
    MainJobRun(const MainJobRun&) = delete;
    MainJobRun& operator=(const MainJobRun&) = delete;

    pid_t pid() const { return pid_; }
    std::string Out() const { return ReadText(out_); }
    std::string Err() const { return ReadText(err_); }

    // Whether the output came to hold `text` within two minutes, while the run went on.
    bool Said(const std::string& text) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (Out().find(text) == std::string::npos) {
            if (pid_ <= 0 || std::chrono::steady_clock::now() > giveUp)
                return false;
            if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
                pid_ = -1;
                return Out().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // Whether the run still goes on (it is waited for once it has ended).
    bool Running() {
        if (pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_)
            pid_ = -1;
        return pid_ > 0;
    }
    // Sends `signal` to the run alone (the programs it started are killed
    // with the group once it has ended).
    void Signal(int signal) {
        if (pid_ > 0)
            ::kill(pid_, signal);
    }
    // Kills the run and the programs it started.
    void KillGroup() {
        if (group_ > 0)
            ::kill(-group_, SIGKILL);
    }

    // Waits for the run to end; its wait status.
    int Wait() {
        if (pid_ > 0 && ::waitpid(pid_, &status_, 0) == pid_)
            pid_ = -1;
        return status_;
    }

private:
    fs::path out_, err_;
    pid_t pid_ = -1;   // until it has ended and been waited for
    pid_t group_ = -1; // the run's process group
    int status_ = 0;
};

inline bool NoNetworkOfItsOwn(const MainJobRun& run) {
    return run.Err().find("cannot make a network of its own") != std::string::npos;
}

} // namespace main_job_test
