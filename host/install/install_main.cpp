// zeruv-install: installs the package from the installer medium this program
// is started from, with the choices the wizard would hand over given on the
// command line, and reports the worker's progress.
//
//   zeruv-install [--language NAME] --net QUEUE ADDRESS
//   zeruv-install [--language NAME] --usb
//
// Exit code 0 after the worker reported completion, 1 (or the Windows error
// that stopped it) when it did not, 2 for a wrong command line, 3 when the
// printer was installed but its fax function was not.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "error_words.h"
#include "machine_check.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/libraries.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "setup_engine/install_context.h"
#include "setup_engine/install_worker.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/message_box.h"
#include "setup_engine/printer_ports.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/system_checks.h"
#include "setup_engine/usb_printers.h"

namespace {

// The exit code of an install whose printer works and whose fax does not.
constexpr int kPrinterWithoutFax = 3;

constexpr char kUsage[] = "usage: zeruv-install [--language NAME] --net QUEUE ADDRESS | --usb\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

std::u16string Text(std::u16string_view path, std::u16string_view selector = {}) {
    WCHAR buffer[kConfigTextChars] = {};
    if (selector.empty())
        XmlGetText(path, buffer);
    else
        XmlGetTextByAttr(path, selector, buffer);
    return buffer;
}

void CopyInto(std::u16string_view text, WCHAR* field, std::size_t chars) {
    const std::size_t n = std::min(text.size(), chars - 1);
    std::copy_n(text.data(), n, field);
    field[n] = 0;
}

} // namespace

int main(int argc, char** argv) {
    if (std::find(argv + 1, argv + argc, std::string_view("--help")) != argv + argc) {
        std::fputs(kUsage, stdout);
        std::fputs("Installs the package from the installer medium this program is started from,\n"
                   "with the wizard's choices: a network printer's queue name and address, or the\n"
                   "USB printer plugged in. Exit code 0 when the install completed, 1 (or the\n"
                   "Windows error that stopped it) when it did not, 2 for a wrong command line,\n"
                   "3 when the printer was installed but its fax function was not (a line on\n"
                   "the error output says why).\n"
                   "  --help  print this and do nothing else\n",
                   stdout);
        return 0;
    }
    InstallContext context;
    std::u16string language = u"English";
    bool usb = false, net = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--language") && i + 1 < argc) {
            language = platform::ToUtf16(argv[++i]);
        } else if (!std::strcmp(argv[i], "--net") && i + 2 < argc) {
            net = true;
            context.connectionType = CONN_NET;
            context.netInstallList.push_back(
                MakeNetInstallEntry(platform::ToUtf16(argv[i + 1]), platform::ToUtf16(argv[i + 2]), u""));
            i += 2;
        } else if (!std::strcmp(argv[i], "--usb")) {
            usb = true;
            context.connectionType = CONN_USB;
        } else {
            return Usage();
        }
    }
    if (usb == net)
        return Usage();
    // A damaged or read-only machine database would fail the install's
    // first checks for reasons that are not the user's.
    std::string error;
    if (!zeruv_host::MachineIsSetUp(error)) {
        std::fprintf(stderr, "zeruv-install: %s\n", error.c_str());
        return 1;
    }

    // It installs from the medium it lies on; a copy elsewhere has none.
    std::error_code notRead;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", notRead);
    if (!notRead && platform::WindowsPathOf(self).empty()) {
        std::fprintf(stderr,
                     "zeruv-install: %s is not on an installer medium in the machine %s: start the medium's "
                     "Install.exe there\n",
                     self.c_str(), platform::MachineRoot().c_str());
        return 1;
    }
    // The installer programs end without a word when the medium's
    // configuration does not load, or after a message box nobody sees here;
    // this command says why.
    const std::u16string config = InstallerFolder() + u"SetupCFG.xml";
    if (!LoadSetupConfigFrom(config)) {
        const bool there = GetFileAttributesW(config.c_str()) != INVALID_FILE_ATTRIBUTES;
        std::fprintf(stderr, "zeruv-install: the installer medium's configuration %s %s\n",
                     platform::ToUtf8(config).c_str(), there ? "is damaged: it does not load" : "is missing");
        return 1;
    }
    SetMessagePresenter([](std::u16string_view text, std::u16string_view, UINT) {
        std::string line = platform::ToUtf8(text);
        std::replace(line.begin(), line.end(), '\r', ' ');
        std::replace(line.begin(), line.end(), '\n', ' ');
        std::fprintf(stderr, "zeruv-install: %s\n", line.c_str());
        return IDOK;
    });
    // The installation language's library names the Start-menu links; only
    // its texts are read. Without it the install makes no links.
    HMODULE texts = LoadLibraryExW(GetSetupLangDllPath(language).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (texts == nullptr)
        std::fprintf(stderr, "zeruv-install: no language library for %s: the install makes no Start-menu links\n",
                     platform::ToUtf8(language).c_str());
    SetLangResourceModule(texts);
    ReadHeadingText();
    ReadMultiFuncType();
    CopyInto(language, context.languageName, std::size(context.languageName));
    CopyInto(Text(u"/SERTUP_INFO/SUFFIX/suffixName", language), context.suffix, std::size(context.suffix));
    WCHAR programFiles[260] = {};
    GetEnvironmentVariableW(u"ProgramFiles", programFiles, 260);
    CopyInto(programFiles, context.programFilesFolder, std::size(context.programFilesFolder));
    ConfigEntryList models;
    XmlSelectList(u"/SERTUP_INFO/MODEL/Model_Info", "type", models);
    if (models.empty()) {
        std::fprintf(stderr, "zeruv-install: the configuration names no model\n");
        return 1;
    }
    for (const ConfigEntry& entry : models) {
        ModelEntry model{};
        CopyInto(entry.attribute, model.type, kModelFieldChars);
        CopyInto(entry.text, model.name, kModelFieldChars);
        context.models.push_back(model);
    }
    SetChosenModel(context, models.front().text);
    // On the standard monitor's platform the wizard names the printer's port.
    std::u16string platformType = Text(u"/SERTUP_INFO/NETPLATFORM/NetPrinter", context.chosenModel);
    if (platformType.empty())
        platformType = Text(u"/SERTUP_INFO/NETPLATFORM/Nettype");
    for (NetInstallEntry& entry : context.netInstallList)
        if (platformType == u"1")
            entry = MakeNetInstallEntry(entry.queueName, entry.address, GetNextTcpPortName(u"PNET"));
    if (usb) {
        std::vector<UsbPrinter> printers;
        EnumUsbPrinters(printers);
        for (const UsbPrinter& printer : printers)
            if (std::u16string_view(printer.modelName) == context.chosenModel) {
                context.modelConnected = 1;
                SetChosenUsbPort(context, printer.portName);
            }
    }

    bool done = false;
    DWORD failure = 0;
    InstallWorker worker(context, [&](WPARAM what, LPARAM value) {
        if (what == kInstallProgress)
            std::printf("install: %d%%\n", static_cast<int>(value));
        else if (what == kInstallDone)
            done = true;
        else if (what == kInstallFailed)
            failure = static_cast<DWORD>(value);
    });
    worker.doInstall();
    std::fflush(stdout);
    SetLangResourceModule(nullptr);
    if (texts != nullptr)
        FreeLibrary(texts);
    // A failed install ends with the Windows error that stopped it (such as
    // ERROR_DISK_FULL, 112) for the one who started it to tell the user.
    // The wizard's finish page is the same with or without the fax: here
    // the user is told.
    if (done && worker.FaxFault() != ERROR_SUCCESS) {
        std::fprintf(stderr, "zeruv-install: the fax function was not installed: %s; the printer was installed\n",
                     zeruv_host::ErrorWords(worker.FaxFault()).c_str());
        return kPrinterWithoutFax;
    }
    if (done)
        return 0;
    std::fprintf(stderr, "zeruv-install: %s\n", platform::ToUtf8(InstallStopText(failure)).c_str());
    return failure > 0 && failure < 256 ? static_cast<int>(failure) : 1;
}
