// Reading the command line FaxProps builds, into the process-wide values.
#include "command_line.h"
#include "fax_test_machine.h"
#include "faxcomn/os_interface.h"
#include "faxcontacts_globals.h"

namespace {

const std::u16string kProgram = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\FaxContacts.exe";

TEST(FaxContactsCommandLine, FieldsTable) {
    const struct {
        std::u16string arguments;
        std::u16string printer;
        int resolution, paper;
        std::u16string jobId, address;
        int link;
    } cases[] = {
        {u" -Fax A -1 -0 -57 -USB", u"Fax A", 1, 0, u"57", u"USB", kLinkUsb},
        {u" -Fax A -1 -0 -57 -10.0.0.5", u"Fax A", 1, 0, u"57", u"10.0.0.5", kLinkTcp},
        // A name with " -" of its own keeps it; the fixed fields come from the right.
        {u" -Office -2 -3 -1 -12 -USB", u"Office -2", 3, 1, u"12", u"USB", kLinkUsb},
        {u" -A -B -C -1 -0 -7 -host", u"A -B -C", 1, 0, u"7", u"host", kLinkTcp},
        // Only "USB" itself is the USB link.
        {u" -Fax -1 -0 -57 -myUSBhost", u"Fax", 1, 0, u"57", u"myUSBhost", kLinkTcp},
        {u" -Fax -1 -0 -57 -usb", u"Fax", 1, 0, u"57", u"usb", kLinkTcp},
        // Three fields: the rest keep their defaults.
        {u" -Fax A -3 -2", u"Fax A", 3, 2, u"", u"", kLinkTcp},
        // No arguments at all.
        {u"", u"", 1, 0, u"", u"", kLinkTcp},
        // Numbers as the C library reads them.
        {u" -Fax -2x -  1 -8 -USB", u"Fax", 2, 1, u"8", u"USB", kLinkUsb},
        {u" -Fax -fine -A4 -8 -USB", u"Fax", 0, 0, u"8", u"USB", kLinkUsb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.arguments));
        FaxContactsArgs a = ParseFaxContactsCommandLine(kProgram + c.arguments);
        EXPECT_EQ(a.printerName, c.printer);
        EXPECT_EQ(a.faxResolution, c.resolution);
        EXPECT_EQ(a.faxPaper, c.paper);
        EXPECT_EQ(a.jobId, c.jobId);
        EXPECT_EQ(a.deviceAddress, c.address);
        EXPECT_EQ(a.linkType, c.link);
    }
}

TEST(FaxContactsCommandLine, JobNumberOfTheFiles) {
    const struct {
        std::u16string jobId;
        int number;
    } cases[] = {{u"57", 57}, {u"", 0}, {u"abc", 0}, {u"12x", 12}, {u"-3", -3}, {u"99999999999", 2147483647}};
    for (const auto& c : cases) {
        FaxContactsArgs a;
        a.jobId = c.jobId;
        ApplyFaxContactsArgs(a);
        EXPECT_EQ(FaxJobNumber(), c.number) << platform::ToUtf8(c.jobId);
    }
    ResetFaxContactsGlobals();
}

class CommandLineRoundTrip : public fax_test::FaxMachine {};

// What FaxProps builds for a queue reads back field for field.
TEST_F(CommandLineRoundTrip, ReadsWhatFaxPropsBuilds) {
    AddTcpPort(u"IP_10.0.0.5", u"10.0.0.5", u"");
    const struct {
        std::u16string printer, port, address;
        int link;
    } cases[] = {
        {u"Fax A", u"LPT1:", u"USB", kLinkUsb},
        {u"Office -2 Fax", u"IP_10.0.0.5", u"10.0.0.5", kLinkTcp},
        {u"Fax - Floor -1 -0", u"LPT1:", u"USB", kLinkUsb},
    };
    for (const auto& c : cases) {
        HANDLE printer = AddFaxPrinter(c.printer, c.port);
        ASSERT_NE(printer, nullptr);
        CompanionCommand command;
        ASSERT_TRUE(BuildFaxContactsCommand(printer, u"57", 3, 2, command));
        FaxContactsArgs a = ParseFaxContactsCommandLine(command.commandLine);
        EXPECT_EQ(a.printerName, c.printer);
        EXPECT_EQ(a.faxResolution, 3);
        EXPECT_EQ(a.faxPaper, 2);
        EXPECT_EQ(a.jobId, u"57");
        EXPECT_EQ(a.deviceAddress, c.address);
        EXPECT_EQ(a.linkType, c.link);
    }
}

} // namespace
