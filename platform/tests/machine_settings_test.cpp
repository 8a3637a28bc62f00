/*
 * Checks that settings stored for a temporary machine change what the Windows-style queries
 * report: code page, user language and name, processor count and the locale's country text. Each
 * test reads the settings, edits the copy and writes it back with SetMachineSettings, so fields it
 * leaves alone keep their current values; a new TempMachine starts again from the defaults.
 */
#include "platform/machine_settings.h"
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <sched.h>

#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

TEST(MachineSettings, DefaultsThenPersistedChangesPerMachine) {
    {
        platform_testing::TempMachine machine;
        EXPECT_EQ(GetACP(), 1252u);
        auto s = platform::GetMachineSettings();
        s.ansiCodePage = 936;
        s.userLanguage = 0x0804;
        s.userName = u"Zhang";
        ASSERT_TRUE(platform::SetMachineSettings(s));
        EXPECT_EQ(GetACP(), 936u);
        EXPECT_EQ(GetUserDefaultLangID(), 0x0804);
        EXPECT_EQ(platform::GetMachineSettings().userName, u"Zhang");
    }
    // Made after the first machine's scope has ended, this machine must report the default code
    // page, not the 936 stored before.
    platform_testing::TempMachine other; // a switch drops the old machine's values
    EXPECT_EQ(GetACP(), 1252u);
}

TEST(MachineSettings, ProcessorCountIsTheHostsUnlessTheMachineSetsOne) {
    platform_testing::TempMachine machine;
    cpu_set_t mask;
    ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    // With no machine value the count follows this process's affinity mask rather than the host's
    // full processor count, so a runner limited to some processors still agrees.
    EXPECT_EQ(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS), static_cast<DWORD>(CPU_COUNT(&mask)));
    auto s = platform::GetMachineSettings();
    s.processors = 3;
    ASSERT_TRUE(platform::SetMachineSettings(s));
    EXPECT_EQ(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS), 3u);
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwNumberOfProcessors, 3u);
    // Three processors give a mask with the low three bits set, 0b111.
    EXPECT_EQ(info.dwActiveProcessorMask, 0x7u);
}

TEST(MachineSettings, LocaleCountryFollowsTheSizeProtocol) {
    platform_testing::TempMachine machine;
    auto s = platform::GetMachineSettings();
    s.country = 504;
    ASSERT_TRUE(platform::SetMachineSettings(s));
    // With a null buffer and size 0 the call returns the length needed in characters, terminator
    // included: three digits plus one gives 4.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 0), 4);
    WCHAR text[5] = {u'x', u'x', u'x', u'x', u'x'};
    SetLastError(0xdeadbeef);
    // A buffer of 3 is one short, so the call returns 0; the sentinel set just before shows that
    // it really set ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 4), 4);
    EXPECT_EQ(std::u16string(text), u"504");
    EXPECT_EQ(GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_ICOUNTRY, text, 5), 4);
    EXPECT_EQ(text[4], u'x') << "nothing written past the terminator";
    SetLastError(0xdeadbeef);
    // A type value the call does not know is refused with ERROR_INVALID_FLAGS, again checked
    // against the sentinel.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x1001, text, 5), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}
