// The simulator command: serves its book on the port it prints, ends when its input closes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "device_link_fixture.h"
#include "device/device_protocol.h"
#include "device/device_receive_queue.h"
#include "device/device_tcp_link.h"

namespace {

using namespace device_test;

struct Child {
    pid_t pid = -1;
    int in = -1;      // the command's input
    FILE* out = nullptr;
};

Child Start(const std::vector<std::string>& args) {
    const char* bin = std::getenv("ZERUV_BUILD_BIN");
    const std::string program = std::string(bin ? bin : ".") + "/faxbook-sim";
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    return {pid, toChild[1], ::fdopen(fromChild[0], "r")};
}

int Finish(Child& c) {
    ::close(c.in);
    std::fclose(c.out);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FaxbookSimCommand, ServesItsBookOnThePrintedPort) {
    Child sim = Start({"--port", "0", "--entries", "5", "--groups", "2"});
    ASSERT_GT(sim.pid, 0);
    char line[32] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, sim.out));

    std::vector<std::vector<std::uint8_t>> frames;
    StartSockets();
    {
        Receiver receiver;
        StopEvent stop;
        TcpDeviceLink link([&](std::span<const std::uint8_t> c) { receiver.OnChunk(c); }, stop.handle);
        NoticeWindow notices([&](UINT_PTR socket) { link.OnNotify(socket); });
        ASSERT_TRUE(link.Open("127.0.0.1", std::to_string(std::atoi(line)), notices.hwnd, NoticeWindow::kMessage));
        for (const auto& w : BuildReadRequest())
            ASSERT_TRUE(link.Send(w));
        frames = receiver.WaitFor(2);
        ASSERT_GE(frames.size(), 2u);
    }
    StopSockets();
    const auto entries = ParseSpeedDialPayload(std::span(frames[0]).subspan(kMsgHeadSize));
    const auto groups = ParseGroupPayload(std::span(frames[1]).subspan(kMsgHeadSize));
    ASSERT_TRUE(entries && groups);
    EXPECT_EQ(entries->size(), 5u);
    EXPECT_EQ(groups->size(), 2u);
    EXPECT_EQ(Finish(sim), 0);
}

TEST(FaxbookSimCommand, RefusesBadOptions) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--entries", "201"}, {"--groups", "11"}, {"--port", "70000"}, {"--bogus"}, {"--port"}}) {
        Child sim = Start(args);
        ASSERT_GT(sim.pid, 0);
        EXPECT_EQ(Finish(sim), 2) << args[0];
    }
}

} // namespace
