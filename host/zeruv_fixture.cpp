// zeruv-fixture: fills a machine (ZERUV_MACHINE) with what the installer
// would, so drivers can be tested before it exists.
//
//   zeruv-fixture add-queue --driver NAME --driver-file FILE[=NAME] --data-file FILE[=NAME]
//                 --config-file FILE[=NAME] [--dependent FILE[=NAME]]... [--queue NAME]
//                 [--port PORT] [--environment ENV]
//   zeruv-fixture add-usb-port PORT
//   zeruv-fixture add-fax-queue [--queue NAME] [--port PORT]
//   zeruv-fixture set-fax-job QUEUE [--cover] NUMBER...
//   zeruv-fixture add-fax-info JOBID [--cover PAPER RESOLUTION] NUMBER...
//
// add-fax-queue adds the driver "ZE-RUV Fax" (FaxRender, tiffLib.dll and the
// fixture interface library FaxJobFixture, all from this program's folder)
// and its queue. set-fax-job stages recipients (and a cover page) on a fixture
// fax queue: each document printed to it then finds its job information file
// "%dINFO" (and cover "%dCover") in the user's fax work folder, as the address
// book leaves them. add-fax-info writes those files for a known job id; PAPER
// and RESOLUTION are the fax indexes (0 A4, 1 Letter, 2 Legal; 0 standard,
// 1 fine, 2 superfine, 3 photo) the cover is sized for.
//
// FILE is a host file; NAME the file name it takes in the machine.
#include <cstdio>
#include <cstring>
#include <string>

#include "fax_fixture_commands.h"
#include "platform/text.h"
#include "platform_testing/spooler_fixture.h"

namespace {

int Usage() {
    std::fprintf(
        stderr,
        "usage: zeruv-fixture add-queue --driver NAME --driver-file FILE[=NAME] --data-file FILE[=NAME]\n"
        "                     --config-file FILE[=NAME] [--dependent FILE[=NAME]]... [--queue NAME]\n"
        "                     [--port PORT] [--environment ENV]\n"
        "       zeruv-fixture add-usb-port PORT\n%s",
        zeruv_fixture::kFaxUsage);
    return 2;
}

platform_testing::DriverFile FileArgument(const std::string& text) {
    auto equals = text.find('=');
    if (equals == std::string::npos)
        return {text, {}};
    return {text.substr(0, equals), platform::ToUtf16(text.substr(equals + 1))};
}

// The folder of this program, where the build put spoolss.dll beside it.
std::filesystem::path ProgramFolder(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(argv0).parent_path() : self.parent_path();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    std::string command = argv[1];
    if (int rc = zeruv_fixture::RunFaxCommand(argc, argv, ProgramFolder(argv[0])); rc >= 0)
        return rc;
    if (command == "add-usb-port") {
        if (argc != 3)
            return Usage();
        DWORD rc = platform_testing::AddUsbPrinterPort(platform::ToUtf16(argv[2]));
        if (rc != 0)
            std::fprintf(stderr, "zeruv-fixture: cannot add the port (error %u)\n",
                         static_cast<unsigned>(rc));
        return rc == 0 ? 0 : 1;
    }
    if (command != "add-queue")
        return Usage();
    platform_testing::DriverAndQueue request;
    for (int i = 2; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        std::string value = argv[++i];
        if (option == "--driver")
            request.driverName = platform::ToUtf16(value);
        else if (option == "--driver-file")
            request.driver = FileArgument(value);
        else if (option == "--data-file")
            request.data = FileArgument(value);
        else if (option == "--config-file")
            request.config = FileArgument(value);
        else if (option == "--dependent")
            request.dependent.push_back(FileArgument(value));
        else if (option == "--queue")
            request.queueName = platform::ToUtf16(value);
        else if (option == "--port")
            request.port = platform::ToUtf16(value);
        else if (option == "--environment")
            request.environment = platform::ToUtf16(value);
        else
            return Usage();
    }
    if (request.driverName.empty() || request.driver.source.empty() || request.data.source.empty() ||
        request.config.source.empty())
        return Usage();
    DWORD rc = platform_testing::InstallDriverAndQueue(request, ProgramFolder(argv[0]));
    if (rc != 0) {
        std::fprintf(stderr, "zeruv-fixture: cannot add the queue (error %u)\n", static_cast<unsigned>(rc));
        return 1;
    }
    return 0;
}
