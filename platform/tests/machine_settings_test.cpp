#include "platform/machine_settings.h"
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <sched.h>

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
    platform_testing::TempMachine other; // a switch drops the old machine's values
    EXPECT_EQ(GetACP(), 1252u);
}

TEST(MachineSettings, ProcessorCountIsTheHostsUnlessTheMachineSetsOne) {
    platform_testing::TempMachine machine;
    cpu_set_t mask;
    ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    EXPECT_EQ(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS), static_cast<DWORD>(CPU_COUNT(&mask)));
    auto s = platform::GetMachineSettings();
    s.processors = 3;
    ASSERT_TRUE(platform::SetMachineSettings(s));
    EXPECT_EQ(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS), 3u);
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwNumberOfProcessors, 3u);
    EXPECT_EQ(info.dwActiveProcessorMask, 0x7u);
}
