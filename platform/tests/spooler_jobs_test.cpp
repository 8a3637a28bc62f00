#include <cstdlib>

#include "platform/spooler_testing.h"
#include "spooler_test_support.h"

using namespace spooler_test;
using platform::spooler_testing::WriteFault;

namespace {

class SpoolerJobs : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(AddDriver(u"ZE-RUV Printer"));
        queue_ = AddQueue(u"Office", u"ZE-RUV Printer");
        ASSERT_NE(queue_, nullptr);
    }
    void TearDown() override {
        platform::spooler_testing::ClearWriteFaults();
        ClosePrinter(queue_);
    }
    DWORD Start(const char16_t* name = u"Report") {
        std::u16string doc = name;
        DOC_INFO_1W info{doc.data(), nullptr, nullptr};
        return StartDocPrinterW(queue_, 1, reinterpret_cast<LPBYTE>(&info));
    }
    std::filesystem::path SpoolFile(DWORD id) { return platform::HostPath(platform::SpoolFilePathOf(id)); }
    bool Write(const std::string& bytes, DWORD* written = nullptr) {
        DWORD count = 0xFFFF;
        BOOL ok =
            WritePrinter(queue_, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &count);
        if (written)
            *written = count;
        return ok;
    }
    platform_testing::TempMachine machine_;
    HANDLE queue_ = nullptr;
};

} // namespace

TEST_F(SpoolerJobs, ThreeWritesLandWholeInTheSpoolFileAndIdsCountFromOne) {
    DWORD id = Start();
    ASSERT_EQ(id, 1u);
    EXPECT_EQ(platform::SpoolFilePathOf(id), u"C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL");
    std::string parts[] = {std::string("\x1b%-12345X@PJL\r\n", 16), std::string("\0\1\2\xff", 4), "end"};
    for (const auto& part : parts) {
        DWORD written = 0;
        ASSERT_TRUE(Write(part, &written));
        EXPECT_EQ(written, part.size());
    }
    ASSERT_TRUE(EndDocPrinter(queue_));
    EXPECT_EQ(ReadHostFile(SpoolFile(id)), parts[0] + parts[1] + parts[2]);

    auto buffer = CheckSizeProtocol(
        [&](LPBYTE b, DWORD cb, LPDWORD needed) { return GetJobW(queue_, id, 2, b, cb, needed); });
    const auto& job = As<JOB_INFO_2W>(buffer);
    EXPECT_EQ(job.JobId, id);
    EXPECT_EQ(std::u16string(job.pDocument), u"Report");
    EXPECT_EQ(std::u16string(job.pDriverName), u"ZE-RUV Printer");
    EXPECT_EQ(job.Size, 23u);
    EXPECT_EQ(job.Status & JOB_STATUS_SPOOLING, 0u);

    EXPECT_EQ(Start(u"Second"), 2u);
    ASSERT_TRUE(EndDocPrinter(queue_));
    DWORD needed = 0, count = 0;
    EnumJobsW(queue_, 0, 10, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> all(needed);
    ASSERT_TRUE(EnumJobsW(queue_, 0, 10, 2, all.data(), needed, &needed, &count));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(As<JOB_INFO_2W>(all, 1).JobId, 2u);
    EXPECT_EQ(As<JOB_INFO_2W>(all, 1).Position, 2u);
}

TEST_F(SpoolerJobs, AQueueCountsItsOwnJobsWhateverTheCaseItWasOpenedWith) {
    HANDLE lab = AddQueue(u"Lab", u"ZE-RUV Printer"), shouted = nullptr;
    ASSERT_NE(lab, nullptr);
    ASSERT_TRUE(OpenPrinterW(u"OFFICE", &shouted, nullptr));
    auto jobs = [](HANDLE queue) {
        auto buffer = CheckSizeProtocol(
            [&](LPBYTE b, DWORD cb, LPDWORD needed) { return GetPrinterW(queue, 2, b, cb, needed); });
        return As<PRINTER_INFO_2W>(buffer).cJobs;
    };
    EXPECT_EQ(jobs(queue_), 0u);
    std::u16string doc = u"Report";
    DOC_INFO_1W info{doc.data(), nullptr, nullptr};
    for (HANDLE queue : {queue_, shouted, lab})
        ASSERT_NE(StartDocPrinterW(queue, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
    EXPECT_EQ(jobs(queue_), 2u);
    EXPECT_EQ(jobs(shouted), 2u);
    EXPECT_EQ(jobs(lab), 1u);
    ClosePrinter(shouted);
    ClosePrinter(lab);
}

TEST_F(SpoolerJobs, InjectedWriteFaultsReturnTheirDocumentedValues) {
    DWORD id = Start();
    platform::spooler_testing::FailNextWrites(1, WriteFault::Fail);
    DWORD written = 0;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(Write("abcd", &written));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));

    platform::spooler_testing::FailNextWrites(1, WriteFault::Partial);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(Write("efgh", &written));
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));

    platform::spooler_testing::FailNextWrites(1, WriteFault::Short);
    EXPECT_TRUE(Write("ijkl", &written));
    EXPECT_EQ(written, 2u);
    EXPECT_TRUE(Write("mn", &written)) << "faults are used up";
    EXPECT_EQ(written, 2u);

    // A fault later in the job: two writes go through first.
    platform::spooler_testing::FailNextWrites(1, WriteFault::Fail, 2);
    EXPECT_TRUE(Write("o", &written));
    EXPECT_TRUE(Write("p", &written));
    EXPECT_FALSE(Write("q", &written));
    EXPECT_TRUE(Write("r", &written));
    ASSERT_TRUE(EndDocPrinter(queue_));
    EXPECT_EQ(ReadHostFile(SpoolFile(id)), "efijmnopr");
}

TEST_F(SpoolerJobs, FaultsInjectedHereFailTheWritesOfAnotherProcess) {
    // The faults live in the machine: the other process uses them up.
    platform::spooler_testing::FailNextWrites(2, WriteFault::Partial);
    std::string results = (machine_.root() / "writes.txt").string();
    ASSERT_EQ(RunBuiltProgram("spooler_job_writer", {"Office", results, "abcd", "efgh", "ij"}), 0);
    EXPECT_EQ(ReadHostFile(results), "0 2 29\n" // ERROR_WRITE_FAULT
                                     "0 2 29\n"
                                     "1 2 0\n");
    EXPECT_EQ(ReadHostFile(SpoolFile(1)), "abefij");

    Start();
    DWORD written = 0;
    EXPECT_TRUE(Write("kl", &written)) << "none are left for this process";
    EXPECT_EQ(written, 2u);
}

TEST_F(SpoolerJobs, FullDiskKeepsWhatWasWrittenAndReportsIt) {
    // A 16 KiB spool folder takes three 5000-byte writes and 1384 bytes of
    // the fourth; the rest fail. What reached the file is reported, so a
    // caller that retries the remainder does not write those bytes twice.
    std::string results = (machine_.root() / "full.txt").string();
    int rc = RunBuiltProgram("spooler_full_disk_writer", {"Office", results, "16k", "5000", "5"});
    if (rc == 77)
        GTEST_SKIP() << "this machine does not let a process mount a tmpfs";
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(ReadHostFile(results), "1 5000 0\n"
                                     "1 5000 0\n"
                                     "1 5000 0\n"
                                     "0 1384 112\n" // ERROR_DISK_FULL
                                     "0 0 112\n"
                                     "size 16384 16384 1\n");
}

// A program killed while it writes a job: the spooler ends the job with
// what was spooled, spooling no more, while a job this process still
// writes stays spooling.
TEST_F(SpoolerJobs, AJobWhoseWriterDiedIsSpoolingNoMore) {
    ::setenv("SPOOLER_JOB_WRITER_DIES", "1", 1);
    const int killed = RunBuiltProgram("spooler_job_writer", {"Office", (machine_.root() / "r.txt").string(), "page one"});
    ::unsetenv("SPOOLER_JOB_WRITER_DIES");
    EXPECT_EQ(killed, -1) << "killed";
    const DWORD own = Start(u"Still writing");
    ASSERT_NE(own, 0u);
    DWORD needed = 0, count = 0;
    EnumJobsW(queue_, 0, 10, 2, nullptr, 0, &needed, &count);
    std::vector<std::uint64_t> buffer(needed / 8 + 1);
    ASSERT_TRUE(EnumJobsW(queue_, 0, 10, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed, &count));
    ASSERT_EQ(count, 2u);
    const auto* jobs = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
    EXPECT_EQ(std::u16string(jobs[0].pDocument), u"Child");
    EXPECT_EQ(jobs[0].Status & JOB_STATUS_SPOOLING, 0u);
    EXPECT_EQ(ReadHostFile(SpoolFile(jobs[0].JobId)), "page one");
    EXPECT_EQ(jobs[1].JobId, own);
    EXPECT_NE(jobs[1].Status & JOB_STATUS_SPOOLING, 0u);
    EXPECT_TRUE(EndDocPrinter(queue_));
}

TEST_F(SpoolerJobs, CancelThenDeleteRemovesTheJobAndItsFile) {
    DWORD id = Start();
    ASSERT_TRUE(Write("page"));
    ASSERT_TRUE(std::filesystem::exists(SpoolFile(id)));
    ASSERT_TRUE(SetJobW(queue_, id, 0, nullptr, JOB_CONTROL_CANCEL));
    EXPECT_FALSE(std::filesystem::exists(SpoolFile(id)));
    // Its writer learns of it at its next write or page, cancelled or deleted.
    const auto refusedAsCancelled = [&] {
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(Write("more"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
        for (BOOL (*page)(HANDLE) : {StartPagePrinter, EndPagePrinter}) {
            SetLastError(0xdeadbeef);
            EXPECT_FALSE(page(queue_));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
        }
    };
    refusedAsCancelled();
    EXPECT_FALSE(std::filesystem::exists(SpoolFile(id))) << "a cancelled job takes no more bytes";
    ASSERT_TRUE(SetJobW(queue_, id, 0, nullptr, JOB_CONTROL_DELETE));
    refusedAsCancelled();
    DWORD needed = 0;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetJobW(queue_, id, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(EndDocPrinter(queue_));

    // A deleted finished job leaves nothing either; ids are not reused.
    DWORD next = Start();
    EXPECT_EQ(next, id + 1);
    ASSERT_TRUE(Write("x"));
    ASSERT_TRUE(EndDocPrinter(queue_));
    ASSERT_TRUE(SetJobW(queue_, next, 0, nullptr, JOB_CONTROL_DELETE));
    EXPECT_FALSE(std::filesystem::exists(SpoolFile(next)));
}

TEST_F(SpoolerJobs, SetJobStoresTheJobsDeviceModeExactly) {
    DWORD id = Start();
    std::vector<BYTE> devmode(sizeof(DEVMODEW) + 8);
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = 8;
    dm->dmDuplex = DMDUP_VERTICAL;
    devmode.back() = 0x42;
    JOB_INFO_2W set{};
    set.pDevMode = dm;
    ASSERT_TRUE(SetJobW(queue_, id, 2, reinterpret_cast<LPBYTE>(&set), 0));
    auto buffer = CheckSizeProtocol(
        [&](LPBYTE b, DWORD cb, LPDWORD needed) { return GetJobW(queue_, id, 2, b, cb, needed); });
    const auto* got = reinterpret_cast<const BYTE*>(As<JOB_INFO_2W>(buffer).pDevMode);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::vector<BYTE>(got, got + devmode.size()), devmode);

    // Records of the wrong size and unknown jobs change nothing.
    DEVMODEW bad{};
    bad.dmSize = 4;
    set.pDevMode = &bad;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(SetJobW(queue_, id, 2, reinterpret_cast<LPBYTE>(&set), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SetJobW(queue_, 999, 0, nullptr, JOB_CONTROL_CANCEL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    auto again = CheckSizeProtocol(
        [&](LPBYTE b, DWORD cb, LPDWORD needed) { return GetJobW(queue_, id, 2, b, cb, needed); });
    got = reinterpret_cast<const BYTE*>(As<JOB_INFO_2W>(again).pDevMode);
    EXPECT_EQ(std::vector<BYTE>(got, got + devmode.size()), devmode);
}

TEST_F(SpoolerJobs, WritesWithoutADocumentOrOnClosedHandlesFail) {
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(Write("x"));
    EXPECT_EQ(GetLastError(), 3004u); // ERROR_SPL_NO_STARTDOC
    HANDLE other = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Office", &other, nullptr));
    ASSERT_TRUE(ClosePrinter(other));
    DWORD written = 0;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(WritePrinter(other, const_cast<char*>("x"), 1, &written));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    DOC_INFO_1W info{};
    EXPECT_EQ(StartDocPrinterW(queue_, 3, reinterpret_cast<LPBYTE>(&info)), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}
