// The network printer the main job's install finds. The main job moves into
// a network of its own (no privilege needed), whose loopback holds this
// computer's address beside the printer's, and Debian's snmpd answers
// there as the printer: the installer's search broadcasts from this
// computer's address and finds the printer at 127.0.0.1, the address the
// main job's jobs and the address book go to.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace zeruv_run {

// This computer's address on that network (the search leaves 127.0.0.1
// itself out of the addresses it searches from).
inline constexpr char kComputerAddress[] = "127.0.0.2";
inline constexpr char kPrinterAddress[] = "127.0.0.1";

class LoopbackPrinter {
public:
    LoopbackPrinter() = default;
    ~LoopbackPrinter() { Stop(); }
    LoopbackPrinter(const LoopbackPrinter&) = delete;
    LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

    // Moves this process into the network; only the first call tries, and
    // only while the process has no second thread. Later calls answer as it
    // did. False with one line in `error` when the host refuses it.
    static bool EnterNetwork(std::string& error);

    // Enters the network and starts the printer's agent answering with
    // `name` and `description`, keeping its state in `folder`. False with
    // one line in `error` when the host refuses the network or the agent
    // never answers.
    bool Start(const std::filesystem::path& folder, const std::string& name, const std::string& description,
               std::string& error);
    void Stop();

private:
    pid_t agent_ = -1;
};

} // namespace zeruv_run
