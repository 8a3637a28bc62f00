/*
 * Checks the command lines that BuildFaxContactsCommand and BuildFaxWatchCommand build for fax
 * queues on several kinds of ports, and how the programs that receive them read them back.
 * ReadAsAddressBook splits a line the way the address book does, so each case can check both the
 * built string and the fields the address book would see. The monitor's line is split with
 * CommandLineToArgvW instead. Every test runs on the FaxMachine fixture, which installs the fax
 * driver before the test and closes the queues it added afterwards. The last test checks that a
 * handle with no printer name behind it yields no command and leaves the caller's command as it
 * was.
 */
#include "fax_test_machine.h"
#include "faxcomn/os_interface.h"
#include "platform/processes.h"

using namespace fax_test;

namespace {

// The address book's reading of its command line: split at every blank and
// hyphen pair; the rest of the line behind the fifth pair is the address.
struct AddressBookArguments {
    std::u16string program, printer, resolution, paper, jobId, address;
    // Set by ReadAsAddressBook whenever "USB" occurs anywhere in the address, not only when the
    // address is exactly "USB".
    bool usb = false;
};

AddressBookArguments ReadAsAddressBook(const std::u16string& line) {
    std::vector<std::u16string> fields;
    std::size_t start = 0;
    // At most five splits are made, so a " -" inside the address stays in it; "P -Fax -3 -2 -42
    // -USB" gives "P", "Fax", "3", "2", "42", and then the rest.
    for (std::size_t pair; fields.size() < 5 && (pair = line.find(u" -", start)) != std::u16string::npos;
         start = pair + 2)
        fields.push_back(line.substr(start, pair - start));
    // Whatever follows the last split becomes one more field, even when it is empty or still holds
    // further " -" pairs.
    fields.push_back(line.substr(start));
    // Pads with empty strings when the line has fewer than five pairs, so the six indexes read
    // below always stay in range.
    fields.resize(6);
    AddressBookArguments a{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
    a.usb = a.address.find(u"USB") != std::u16string::npos;
    return a;
}

// The command line starts with this full path, unquoted, followed directly by " -" and the printer
// name.
const std::u16string kContacts = kProgramDir + u"\\FaxContacts.exe";

class CommandLineTest : public FaxMachine {};

} // namespace

TEST_F(CommandLineTest, TheAddressBookGetsTheAddressOfNetworkPortsAndUsbForTheRest) {
    // One TCP port carries only an IP address and the other only a host name; each case expects
    // whichever of the two was set as the address.
    AddTcpPort(u"IP_10.0.0.5", u"10.0.0.5", u"");
    AddTcpPort(u"IP_faxhost", u"", u"faxhost.example");
    // These two ports exist only as registry keys under their monitors, so their monitors answer
    // no configuration request.
    AddMonitorPort(u"WSD Port Monitor", u"WSD-0001");
    AddMonitorPort(u"Dynamic Print Monitor", u"USB002");
    // The package's own network monitor, as the installer sets up a network fax queue's port.
    AddOwnMonitorPort(u"IPP_10.0.0.9_1", u"10.0.0.9");
    // The cases below expect this port's queue to report kPortOther, while the registry-only
    // USB002 port reports kPortUsb.
    ASSERT_EQ(platform_testing::AddUsbPrinterPort(u"USB001"), static_cast<DWORD>(ERROR_SUCCESS));
    // A queue whose port differs from the port's own name only in case.
    ASSERT_NE(AddFaxPrinter(u"Fax Case", u"IP_10.0.0.5"), nullptr);
    // Rewrites the queue's Port value to lower case, so the queue names its port "ip_..." while
    // the port itself is "IP_..."; its case expects kPortOther with address "USB". The byte count
    // includes the terminator.
    std::u16string lower = u"ip_10.0.0.5";
    SetHklmValue(kPrintKey + u"\\Printers\\Fax Case", u"Port", REG_SZ, lower.c_str(),
                 static_cast<DWORD>((lower.size() + 1) * sizeof(char16_t)));

    const struct {
        std::u16string printer, port; // empty port: already added above
        // The value GetPortType is expected to return for the queue; every kind other than
        // kPortNetwork expects the address "USB".
        int kind;
        std::u16string address;
    } cases[] = {
        {u"Fax TCP", u"IP_10.0.0.5", kPortNetwork, u"10.0.0.5"},
        {u"Fax Host", u"IP_faxhost", kPortNetwork, u"faxhost.example"},
        {u"Fax WSD", u"WSD-0001", kPortNetwork, u""}, // its monitor does not answer
        {u"Fax Own Monitor", u"IPP_10.0.0.9_1", kPortNetwork, u"10.0.0.9"},
        {u"Fax Usb", u"USB001", kPortOther, u"USB"},
        {u"Fax Dynamic", u"USB002", kPortUsb, u"USB"},
        {u"Fax Parallel", u"LPT1:", kPortOther, u"USB"},
        {u"Fax Case", u"", kPortOther, u"USB"},
        {u"Fax Office Floor 2", u"LPT1:", kPortOther, u"USB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.printer));
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
        // An empty port marks "Fax Case", whose queue was added and changed above.
        if (!c.port.empty()) {
            ASSERT_NE(AddFaxPrinter(c.printer, c.port), nullptr);
        }
        // A second handle, opened with use access only; it is closed in the loop because the
        // fixture only closes the handles AddFaxPrinter returned.
        ASSERT_TRUE(OpenPrinterW(c.printer.c_str(), &printer, &use));
        EXPECT_EQ(GetPortType(printer), c.kind);
        CompanionCommand command;
        // Job id "42", resolution 3 and paper 2 show up on the line as " -3 -2 -42", that is,
        // resolution, then paper, then job id.
        ASSERT_TRUE(BuildFaxContactsCommand(printer, u"42", 3, 2, command));
        ClosePrinter(printer);
        EXPECT_EQ(command.application, kContacts);
        EXPECT_EQ(command.commandLine, kContacts + u" -" + c.printer + u" -3 -2 -42 -" + c.address);
        auto read = ReadAsAddressBook(command.commandLine);
        EXPECT_EQ(read.program, kContacts);
        EXPECT_EQ(read.printer, c.printer);
        EXPECT_EQ(read.resolution, u"3");
        EXPECT_EQ(read.paper, u"2");
        EXPECT_EQ(read.jobId, u"42");
        EXPECT_EQ(read.address, c.address);
        // An empty address, as for the WSD queue, leaves usb false.
        EXPECT_EQ(read.usb, c.address == u"USB");
    }
}

// The name " -" is copied into the line without quoting, so the name cannot be told apart from the
// fields that follow it.
TEST_F(CommandLineTest, APrinterNameWithABlankAndHyphenGoesOverUnchanged) {
    HANDLE printer = AddFaxPrinter(u"Fax -Office");
    ASSERT_NE(printer, nullptr);
    CompanionCommand command;
    ASSERT_TRUE(BuildFaxContactsCommand(printer, u"7", 1, 0, command));
    EXPECT_EQ(command.commandLine, kContacts + u" -Fax -Office -1 -0 -7 -USB");
    // The address book shifts every field behind the name, as it always has.
    auto read = ReadAsAddressBook(command.commandLine);
    // The split goes at the name's own " -": the fields become "Fax", "Office", "1", "0", and the
    // rest "7 -USB" is the address, so jobId reads the paper value "0".
    EXPECT_EQ(read.printer, u"Fax");
    EXPECT_EQ(read.resolution, u"Office");
    EXPECT_EQ(read.jobId, u"0");
}

TEST_F(CommandLineTest, TheFaxMonitorReadsAQuotedPrinterNameWhole) {
    // A plain name, a name with a blank, and a name holding " -" followed by a blank.
    for (const std::u16string name : {u"Fax", u"Fax Office", u"Fax -Office 2"}) {
        SCOPED_TRACE(platform::ToUtf8(name));
        HANDLE printer = AddFaxPrinter(name);
        ASSERT_NE(printer, nullptr);
        CompanionCommand command;
        ASSERT_TRUE(BuildFaxWatchCommand(printer, command));
        EXPECT_EQ(command.application, kProgramDir + u"\\FaxWatch.exe");
        // The name sits in quotes after its hyphen, and " -49" follows it unchanged for every
        // printer.
        EXPECT_EQ(command.commandLine, kProgramDir + u"\\FaxWatch.exe -\"" + name + u"\" -49");
        // The monitor splits by the shell's rules and drops each argument's hyphen.
        int count = 0;
        // Shell splitting keeps -"Fax -Office 2" as one argument and removes the quotes, which
        // gives three arguments: the program, the name and 49.
        LPWSTR* argv = CommandLineToArgvW(command.commandLine.c_str(), &count);
        ASSERT_EQ(count, 3);
        EXPECT_EQ(std::u16string(argv[1]).substr(1), name);
        EXPECT_EQ(std::u16string(argv[2]).substr(1), u"49");
        // CommandLineToArgvW returns the whole array as one allocation, which LocalFree releases.
        LocalFree(argv);
    }
}

TEST_F(CommandLineTest, NoCommandWithoutAPrinterName) {
    // The trace must be on before the calls, or the failure line checked at the end would never be
    // written.
    StartTrace();
    // Both fields start with a marker value, so any write by a failing build would show.
    CompanionCommand command{u"unchanged", u"unchanged"};
    // A handle value that no printer call in this test produced, so the printer name cannot be
    // read through it.
    HANDLE bad = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x77));
    EXPECT_FALSE(BuildFaxContactsCommand(bad, u"1", 1, 0, command));
    EXPECT_FALSE(BuildFaxWatchCommand(bad, command));
    // Checked only after both builds failed; neither of them wrote to the command.
    EXPECT_EQ(command.commandLine, u"unchanged");
    EXPECT_FALSE(CallFaxContacts(bad, u"1", 1, 0));
    EXPECT_TRUE(TraceHas(">>> GetPrinterName failed!\r\n"));
}
