/*
 * Lays an installer medium on the test machine for the end-to-end wizard tests, and reads files
 * back from the host. MediumConfig wraps a test's own package elements in the parts every such
 * package shares. LayInstallerMedium writes a configuration text as SetupCFG.xml under kMedium,
 * beside the programs, libraries and files those shared parts name. ReadHostFile reads a file of
 * the host's file system whole, as raw bytes.
 */
#include "installer_medium.h"

#include <fstream>
#include <iterator>

#include "fixtures/test_printer_inf.h"
#include "platform/paths.h"
#include "platform_testing/programs.h"
#include "wizard_fixture.h"

namespace wizard_test {

std::string MediumConfig(const std::string& own) {
    // `own` is spliced in unchanged between MultiFunc and KEYTYPE, so it must consist of whole
    // elements; an empty `own` leaves just the shared parts.
    return "<SERTUP_INFO><Headingline><Content>ZE-RUV Test</Content></Headingline>"
           "<MultiFunc><Type>0</Type></MultiFunc>" + own +
           "<KEYTYPE><Typename ID='ZE-RUV Test Printer'>Printer</Typename></KEYTYPE>"
           "<INF><Infinpackage ID='PRINTER'>Driver\\x64\\printer.inf</Infinpackage></INF>"
           "<DLL_SETUP><source_dll ID='English'>Lang\\%Systembit%\\SetupEnglish.dll</source_dll></DLL_SETUP>"
           "<DLL_UNSETUP><source_dll ID='English'>Lang\\%Systembit%\\SetupEnglish.dll</source_dll></DLL_UNSETUP>"
           "<LICENCE><source_txt ID='English'>Licence\\Licence_enus.txt</source_txt></LICENCE>"
           "<CreateFolder><uisname>Uninstall</uisname><uisexe>Uninstaller_%Systembit%.exe</uisexe>"
           "<iconname>\\Vendor\\Product\\Uninstall\\p.ico</iconname>"
           "<Folder><Dir>Vendor</Dir><Dir>Product</Dir></Folder></CreateFolder>"
           "<FOLDER><sourcefolder2temp>Driver\\%Systembit%</sourcefolder2temp>"
           "<sourcefolder2temp>DIFx</sourcefolder2temp></FOLDER>"
           "<manufacturer><Company>CORVANE HALVEST</Company><DrvPackageVer>1.0.0.1</DrvPackageVer><URL></URL></manufacturer>"
           "<ICON><iconfile>p.ico</iconfile></ICON></SERTUP_INFO>";
}

std::string ReadHostFile(const std::filesystem::path& path) {
    // Binary mode keeps CR LF pairs and zero bytes as they are on disk. A path that cannot be
    // opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void LayInstallerMedium(const std::string& config, std::initializer_list<const char16_t*> driverFiles) {
    platform_testing::InstallProgram("SetupX64.exe", kMedium + u"\\SetupX64.exe");
    platform_testing::InstallProgram("SetupEnglish.dll", kMedium + u"\\Lang\\x64\\SetupEnglish.dll");
    platform_testing::InstallProgram("Bmprcx64.dll", kMedium + u"\\Bmprcx64.dll");
    platform_testing::InstallProgram("driver_package_library.so", kMedium + u"\\DIFx\\x64\\difxapi.dll");
    // The text is written as given. The paths MediumConfig names, such as Driver\x64\printer.inf,
    // Licence\Licence_enus.txt and p.ico, are the files laid around it here.
    PutMachineFile(kMedium + u"\\SetupCFG.xml", config);
    PutMachineFile(kMedium + u"\\Driver\\x64\\printer.inf", kTestPrinterInf);
    for (const char16_t* file : driverFiles)
        PutMachineFile(kMedium + u"\\Driver\\x64\\" + file, "driver file");
    PutMachineFile(kMedium + u"\\p.ico", "icon");
    PutMachineFile(kMedium + u"\\Licence\\Licence_enus.txt", "The software is licensed, not sold.");
}

} // namespace wizard_test
