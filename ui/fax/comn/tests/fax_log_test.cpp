/*
 * Checks the fax log: how its records are framed, the startup banner, length limits, how the
 * faxtrace registry value and the marker file switch it on, when that switch is read, and that
 * concurrent writers keep records whole. Each record in the marker file is CR LF NUL, then text,
 * then NUL; Framed builds that frame, and the fixture's TraceRecords splits the file along it.
 * StartTrace creates the marker and sets the switch before InitFaxLog, and tests that need a
 * different order set these up by hand.
 */
#include "faxcomn/fax_log.h"

#include <set>
#include <thread>

#include "fax_test_machine.h"
#include "platform/debug_log.h"
#include "platform/files.h"
#include "platform/registry.h"

using namespace fax_test;

namespace {

// The test program's file name, as every line names it.
const std::string kExe = "faxcomn_tests";

// The explicit length of 3 keeps the NUL, which a plain literal would cut off; Framed("x") gives
// the six bytes CR LF NUL x NUL.
std::string Framed(const std::string& line) { return std::string("\r\n\0", 3) + line + std::string(1, '\0'); }

class FaxLogTest : public FaxMachine {};

} // namespace

TEST_F(FaxLogTest, TheThreeLineKindsAreFramedExactly) {
    StartTrace();
    // Every expected line below holds kExe, so a different executable name would fail all the
    // comparisons.
    ASSERT_EQ(GetExeFileName(), platform::ToUtf16(kExe));
    // Skips the banner bytes that StartTrace's InitFaxLog already wrote.
    std::size_t banner = ReadFile(kMarker).size();
    FaxLog* log = GetFaxLog();
    FaxLogInfo(log, u"job %d caf\u00e9", 7);
    FaxLogWarning(log, "..\\..\\comn\\OSInterface", 12, u"port %s", u"IP_1");
    FaxLogError(log, "..\\..\\comn\\UIResource", 34, u"no library");
    // The warning keeps the source path whole, the error only its base name;
    // text goes over in the ANSI code page (1252: e-acute is one byte).
    std::string expected = Framed("[FaxProps: " + kExe + "] job 7 caf\xE9\r\n") +
                           Framed("[FaxProps: " + kExe + "] <WARNING> :..\\..\\comn\\OSInterface, line:12 >>> port IP_1\r\n") +
                           Framed("[FaxProps: " + kExe + "] <ERROR> :UIResource, line:34 >>>> no library  \r\n");
    // Warning lines use ">>>" and no trailing blanks, while error lines use ">>>>" and end in two
    // blanks before CR LF.
    EXPECT_EQ(ReadFile(kMarker).substr(banner), expected);
}

TEST_F(FaxLogTest, EveryStartWritesTheFiveLineBanner) {
    StartTrace(u"FaxWatch");
    const std::string head = "[FaxWatch: " + kExe + "] ";
    std::vector<std::string> expected = {
        head + "*********** ZE-RUV V1.0.0.2 *************\r\n",
        head + "*-- FaxRender: v1.0.0.2, FaxProps: v1.0.0.2 --*\r\n",
        head + "*-- FaxContacts:v1.0.0.2, FaxWatch:v1.0.0.2 --*\r\n",
        head + "*-- FaxPages: v1.0.0.2               --*\r\n",
        head + "*****************************************\r\n",
    };
    // An exact match shows that InitFaxLog writes these five banner lines and nothing else, each
    // tagged with the tag passed in.
    EXPECT_EQ(TraceRecords(), expected);
    EXPECT_NE(platform::ReadDebugLog().find("*-- FaxPages: v1.0.0.2"), std::string::npos)
        << "each line goes to the debugger output too";
}

TEST_F(FaxLogTest, LongTextsAndSourcePathsAreCutTo511Characters) {
    StartTrace();
    // A record count this time, so the two new lines are found by index.
    std::size_t banner = TraceRecords().size();
    std::string longSource(600, 's');
    FaxLogInfo(GetFaxLog(), u"%s", std::u16string(600, u'a'));
    // The 511-character limit applies to the formatted text, not to each argument: 500 b plus 100
    // c keeps all the b and 11 c. The 600-character source path is cut to 511 on its own.
    FaxLogWarning(GetFaxLog(), longSource.c_str(), 1, u"%s%s", std::u16string(500, u'b'), std::u16string(100, u'c'));
    auto records = TraceRecords();
    ASSERT_EQ(records.size(), banner + 2);
    EXPECT_EQ(records[banner], "[FaxProps: " + kExe + "] " + std::string(511, 'a') + "\r\n");
    EXPECT_EQ(records[banner + 1], "[FaxProps: " + kExe + "] <WARNING> :" + std::string(511, 's') + ", line:1 >>> " +
                                       std::string(500, 'b') + std::string(11, 'c') + "\r\n");
}

TEST_F(FaxLogTest, TheSwitchNamesTheMarkerByPlainJoining) {
    struct Case {
        const char* name;
        std::u16string value;
        std::u16string file; // the file created before the start
        std::u16string written; // where lines land; empty: the log stays off
    } cases[] = {
        {"folder with separator", u"C:\\A\\", u"C:\\A\\qvFaxLog.mark", u"C:\\A\\qvFaxLog.mark"},
        {"no separator: the joined name", u"C:\\B", u"C:\\BqvFaxLog.mark", u"C:\\BqvFaxLog.mark"},
        {"no separator, marker in the folder", u"C:\\C", u"C:\\C\\qvFaxLog.mark", u""},
        {"no marker file", u"C:\\D\\", u"C:\\D\\other.txt", u""},
        {"the marker is a folder", u"C:\\E\\", u"C:\\E\\qvFaxLog.mark\\x", u""},
    };
    // Each case writes a different probe number, because the debugger output builds up across
    // cases and an earlier probe must not satisfy a later check.
    int probe = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The value is joined to "qvFaxLog.mark" without adding a separator: "C:\B" gives
        // "C:\BqvFaxLog.mark", so the marker inside the C:\C folder is not found. A folder with
        // the marker's name does not count either.
        PutFile(c.file);
        SetHklmText(u"SOFTWARE\\Quenlo", u"faxtrace", c.value);
        // Init comes after both the file and the value are in place, because the switch is read
        // only at the start.
        InitFaxLog(u"FaxProps");
        FaxLogInfo(GetFaxLog(), u"probe %d", ++probe);
        std::string line = "] probe " + std::to_string(probe) + "\r\n";
        // When the switch is off, the line goes neither to a file nor to the debugger output.
        EXPECT_EQ(GetFaxLog()->enabled, c.written.empty() ? 0 : 1);
        if (!c.written.empty()) {
            EXPECT_NE(ReadFile(c.written).find(line), std::string::npos);
        }
        EXPECT_EQ(platform::ReadDebugLog().find("] probe " + std::to_string(probe)) != std::string::npos,
                  !c.written.empty())
            << "an off log reaches the debugger output neither";
        // Ends the log so that the next case's InitFaxLog reads the switch again.
        UninitFaxLog();
    }
}

TEST_F(FaxLogTest, TheSwitchIsReadOnceAtTheStart) {
    SetHklmText(u"SOFTWARE\\Quenlo", u"faxtrace", kTraceFolder);
    InitFaxLog(u"FaxProps");
    PutFile(kMarker); // too late for this start
    FaxLogInfo(GetFaxLog(), u"lost");
    // The marker exists but stays empty: after a start with no marker present, the log stays off
    // until a new start.
    EXPECT_EQ(ReadFile(kMarker), "");
    UninitFaxLog();
    InitFaxLog(u"FaxProps");
    FaxLogInfo(GetFaxLog(), u"kept");
    EXPECT_TRUE(TraceHas("] kept\r\n"));
}

TEST_F(FaxLogTest, ALogCallBeforeTheStartStartsItOnceUnderAStandInTag) {
    PutFile(kMarker);
    SetHklmText(u"SOFTWARE\\Quenlo", u"faxtrace", kTraceFolder);
    // A log call before InitFaxLog starts the log itself and writes the full banner under the tag
    // "Not Initialize!".
    FaxLogInfo(GetFaxLog(), u"early");
    InitFaxLog(u"FaxProps"); // already started: no second banner, same tag
    FaxLogInfo(GetFaxLog(), u"later");
    auto records = TraceRecords();
    // Five banner lines plus "early" and "later": the later InitFaxLog wrote no second banner.
    ASSERT_EQ(records.size(), 7u);
    EXPECT_EQ(records[0], "[Not Initialize!: " + kExe + "] *********** ZE-RUV V1.0.0.2 *************\r\n");
    EXPECT_EQ(records[6], "[Not Initialize!: " + kExe + "] later\r\n");
    UninitFaxLog();
    InitFaxLog(u"FaxWatch");
    // Only after UninitFaxLog does InitFaxLog take the new tag.
    EXPECT_EQ(GetFaxLog()->moduleTag, u"FaxWatch") << "after the end the log starts afresh";
}

TEST_F(FaxLogTest, AMarkerThatCannotBeOpenedLosesOnlyThatLine) {
    StartTrace();
    // A read-only marker cannot be opened for writing, so Write returns false; the line still goes
    // to the debugger output.
    ASSERT_TRUE(SetFileAttributesW(kMarker.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(GetFaxLog()->Write(u"refused\r\n"));
    EXPECT_NE(platform::ReadDebugLog().find("refused"), std::string::npos);
    ASSERT_TRUE(SetFileAttributesW(kMarker.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(GetFaxLog()->Write(u"accepted\r\n"));
    auto records = TraceRecords();
    // Write frames the text it is given but adds no tag, so the record is the bare text.
    EXPECT_EQ(records.back(), "accepted\r\n");
    EXPECT_FALSE(TraceHas("refused"));
}

TEST_F(FaxLogTest, LinesOfManyThreadsStayWholeRecords) {
    StartTrace();
    constexpr int kThreads = 8, kLines = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int n = 0; n < kLines; ++n)
                FaxLogInfo(GetFaxLog(), u"thread %d line %d %s", t, n, std::u16string(40 + t, u'x'));
        });
    for (auto& thread : threads)
        thread.join();
    auto records = TraceRecords();
    // 5 banner records plus 8 × 40 lines. Interleaved writes would break the framing, which makes
    // TraceRecords fail the test, or change the count.
    ASSERT_EQ(records.size(), 5u + kThreads * kLines);
    // The set skips the banner; each expected line must occur exactly once.
    std::set<std::string> seen(records.begin() + 5, records.end());
    for (int t = 0; t < kThreads; ++t)
        for (int n = 0; n < kLines; ++n)
            EXPECT_EQ(seen.count("[FaxProps: " + kExe + "] thread " + std::to_string(t) + " line " +
                                 std::to_string(n) + " " + std::string(40 + t, 'x') + "\r\n"),
                      1u)
                << t << "/" << n;
}
