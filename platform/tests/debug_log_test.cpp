#include "platform/debug_log.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "machine_probe.h"
#include "platform/machine_settings.h"
#include "platform/text.h"
#include "platform_testing/temp_machine.h"

namespace {

TEST(DebugLog, LinesInUtf8FromBothWidths) {
    platform_testing::TempMachine machine;
    EXPECT_EQ(platform::ReadDebugLog(), "");
    OutputDebugStringW(u"[FaxContacts]caf\u00e9 -->\r\n");
    OutputDebugStringA("[FaxRender===]caf\xe9\n");
    OutputDebugStringA("no newline");
    OutputDebugStringA(nullptr);
    auto s = platform::GetMachineSettings();
    s.ansiCodePage = 936;
    ASSERT_TRUE(platform::SetMachineSettings(s));
    OutputDebugStringA("\xd6\xd0");
    EXPECT_EQ(platform::ReadDebugLog(), "[FaxContacts]caf\xc3\xa9 -->\r\n[FaxRender===]caf\xc3\xa9\nno newline\n"
                                        "\xe4\xb8\xad\n");
}

TEST(DebugLog, ThreadsAndProcessesNeverInterleaveLines) {
    platform_testing::TempMachine machine;
    constexpr int kLines = 200;
    pid_t a = probe::Start({"log", "A", std::to_string(kLines)});
    pid_t b = probe::Start({"log", "B", std::to_string(kLines)});
    std::thread t([] {
        for (int i = 0; i < kLines; ++i)
            OutputDebugStringW((u"T line " + platform::ToUtf16(std::to_string(i)) + u" of a process").c_str());
    });
    for (int i = 0; i < kLines; ++i)
        OutputDebugStringA(("M line " + std::to_string(i) + " of a process").c_str());
    t.join();
    ASSERT_EQ(probe::Finish(a), 0);
    ASSERT_EQ(probe::Finish(b), 0);

    std::istringstream log(platform::ReadDebugLog());
    std::set<std::string> lines;
    std::string line;
    while (std::getline(log, line))
        lines.insert(line);
    ASSERT_EQ(lines.size(), 4u * kLines);
    for (const char* tag : {"A", "B", "T", "M"})
        for (int i = 0; i < kLines; ++i)
            EXPECT_TRUE(lines.count(std::string(tag) + " line " + std::to_string(i) + " of a process")) << tag << i;
}

// The log stays open between lines; a log deleted or replaced meanwhile
// takes the next lines, and another machine has its own log.
TEST(DebugLog, LinesGoToTheLogThatIsThereNow) {
    platform_testing::TempMachine machine;
    const auto log = machine.root() / "debug.log";
    OutputDebugStringA("first");
    std::filesystem::remove(log);
    OutputDebugStringA("after delete");
    EXPECT_EQ(platform::ReadDebugLog(), "after delete\n");
    {
        std::ofstream(machine.root() / "fresh.log", std::ios::binary) << "kept\n";
    }
    std::filesystem::rename(machine.root() / "fresh.log", log);
    OutputDebugStringA("after replace");
    ASSERT_EQ(probe::Run({"log", "P", "1"}), 0);
    OutputDebugStringA("last");
    EXPECT_EQ(platform::ReadDebugLog(), "kept\nafter replace\nP line 0 of a process\nlast\n");
    {
        platform_testing::TempMachine other;
        OutputDebugStringA("elsewhere");
        EXPECT_EQ(platform::ReadDebugLog(), "elsewhere\n");
    }
}

} // namespace
