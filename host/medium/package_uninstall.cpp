#include "package_uninstall.h"

#include <algorithm>
#include <cstdint>
#include <vector>
#include <filesystem>
#include <fstream>

#include "error_words.h"
#include "installer_medium.h"
#include "installer_user.h"
#include "program_output_log.h"
#include "queue_jobs.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "platform_testing/programs.h"
#include "setup_engine/setup_config.h"

namespace zeruv_run {
namespace {

constexpr char16_t kUninstallList[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::u16string UninstallCommand(const std::u16string& model) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kUninstallList + model).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    WCHAR text[1024] = {};
    DWORD size = sizeof text - sizeof(WCHAR);
    const LONG read = RegQueryValueExW(key, u"UninstallString", nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS ? std::u16string(text) : std::u16string();
}

// The file name of the program a command line starts.
std::u16string ProgramFileName(const std::u16string& command) {
    std::u16string program = command;
    if (!program.empty() && program[0] == u'"')
        program = program.substr(1, program.find(u'"', 1) - 1);
    else
        program = program.substr(0, program.find(u' '));
    return program.substr(program.find_last_of(u'\\') + 1);
}

// Nothing is sent to the printer's address, so the documents the main job
// printed wait in their queues, and the uninstaller refuses a printer that
// is still printing: its user first cancels them, as in the queue's window.
void CancelDocumentsOfDrivers(const std::vector<std::u16string>& drivers) {
    ForEachQueuedJob(PRINTER_ALL_ACCESS, [&](const PRINTER_INFO_2W& queue, HANDLE handle, const JOB_INFO_2W& job) {
        if (queue.pDriverName && std::find(drivers.begin(), drivers.end(), queue.pDriverName) != drivers.end())
            SetJobW(handle, job.JobId, 0, nullptr, JOB_CONTROL_DELETE);
    });
}

constexpr char16_t kWindowsFolder[] = u"C:\\Windows\\";

// The uninstaller's clean-up batches in the Windows folder, by their paths:
// each deletes itself as its last step.
std::vector<std::u16string> BatchesLeft() {
    std::vector<std::u16string> batches;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((std::u16string(kWindowsFolder) + u"DelSelf*.bat").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return batches;
    do
        batches.push_back(kWindowsFolder + std::u16string(found.cFileName));
    while (FindNextFileW(find, &found));
    FindClose(find);
    return batches;
}

// An earlier run killed while its batch ran left it: it is taken away, so
// that it is not taken for this run's. Each named, with why if it stays.
std::vector<std::string> TakeAwayEarlierBatches(std::vector<std::u16string>& staying) {
    std::vector<std::string> named;
    for (const std::u16string& batch : BatchesLeft()) {
        std::string line = platform::ToUtf8(batch);
        if (!DeleteFileW(batch.c_str())) {
            line += " (it stays: " + zeruv_host::ErrorWords(GetLastError()) + ")";
            staying.push_back(batch);
        }
        named.push_back(line);
    }
    return named;
}

// The batch the uninstaller leaves to delete itself runs in a command
// interpreter of its own, which the uninstaller started before it ended;
// empty once it has ended and deleted itself, else why not. The batches
// of earlier runs that stayed are not this run's.
std::string BatchOutcome(const std::vector<std::u16string>& earlier) {
    if (!WaitForProgramsToEnd({u"cmd.exe"}))
        return "the uninstaller's clean-up batch did not end within ten minutes";
    for (const std::u16string& batch : BatchesLeft())
        if (std::find(earlier.begin(), earlier.end(), batch) == earlier.end())
            return "the uninstaller's clean-up batch " + platform::ToUtf8(batch) +
                   " is left in the Windows folder: it did not run to its end";
    return {};
}

} // namespace

bool UninstallPackage(std::string& error, std::vector<std::string>* earlierBatches) {
    if (!LoadSetupConfigFrom(std::u16string(kInstallerMedium) + u"\\SetupCFG.xml")) {
        error = "the installer medium's configuration does not load: nothing was installed from it here";
        return false;
    }
    WCHAR model[kConfigTextChars] = {};
    XmlGetText(u"/SERTUP_INFO/MODEL/Model_Info", model);
    const std::u16string command = UninstallCommand(model);
    if (command.empty()) {
        error = "the machine has no uninstall entry for \"" + platform::ToUtf8(model) + "\"";
        return false;
    }
    WCHAR fax[kConfigTextChars] = {};
    XmlGetTextByAttr(u"/SERTUP_INFO/FaxName/FaxModel", model, fax);
    CancelDocumentsOfDrivers({model, fax});
    ScriptUninstallerUser(ProgramFileName(command));
    std::vector<std::u16string> staying;
    const std::vector<std::string> earlier = TakeAwayEarlierBatches(staying);
    if (earlierBatches)
        *earlierBatches = earlier;
    DWORD code = 0;
    std::string batch;
    {
        // The uninstaller's clean-up batch runs in a hidden window.
        const ProgramOutputLog log("uninstall-output.txt");
        code = platform_testing::RunMachineCommand(command);
        batch = BatchOutcome(staying);
    }
    if (code == static_cast<DWORD>(-1)) {
        error = "the uninstall command " + platform::ToUtf8(command) + " does not start";
        return false;
    }
    if (!UninstallCommand(model).empty()) {
        // What the uninstaller showed its user tells why it stopped.
        std::ifstream shown(platform::TestUserResultPath(ProgramFileName(command)));
        std::string line, boxes;
        while (std::getline(shown, line))
            boxes += (boxes.empty() ? "" : "; ") + line;
        error = "the uninstaller ended with exit code " + std::to_string(code) + " and left the uninstall entry" +
                (boxes.empty() ? std::string() : " (it showed: " + boxes + ")");
        return false;
    }
    if (!batch.empty()) {
        error = batch;
        return false;
    }
    return true;
}

} // namespace zeruv_run
