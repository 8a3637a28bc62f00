// The installer medium laid into the machine from the build (the
// configuration, the printer driver package and every deliverable and
// language library the build has, under its Windows name, and stand-ins for
// what comes from outside the build), the machine readied for the install,
// and, for tests that need no pages, the install worker started from the
// medium as the wizard would start it for one printer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zeruv_run {

// Where the medium lies in the machine.
inline constexpr char16_t kInstallerMedium[] = u"C:\\ZE-RUV Setup";

// The queues an install made, and the Windows paths of the links in the
// package's Start-menu group (sorted).
struct InstalledQueues {
    std::u16string printer, fax;
    std::vector<std::u16string> startMenuLinks;
    // The package's queues the machine held before this install (an
    // earlier run's), sorted.
    std::vector<std::u16string> earlier;
};

// Lays the medium out of the build folder `bin` into the machine at
// "C:\ZE-RUV Setup", the language libraries its configuration names among
// it; false with one line in `error` when a file cannot be put.
bool LayMedium(const std::filesystem::path& bin, std::string& error);

// The bytes the medium takes, of the files the build has.
std::uintmax_t MediumBytes(const std::filesystem::path& bin);

// What the main job says when the disk filled during the install.
inline constexpr char kDiskFullInstall[] = "the disk is full: the installation stopped and took back what it had copied";

// Lays the medium, loads its configuration and checks it knows `language`;
// lays Windows of `language` (its user-interface and system language, code
// pages and country) into a new machine, and the spooler's library; keeps
// the fresh machine before the first install; names the package's queues
// the machine holds (an earlier run's) and the queues the install will
// make. False with one line in `error` when a step failed.
bool PrepareInstall(const std::filesystem::path& bin, const std::u16string& language, InstalledQueues& queues,
                    std::string& error);

// The model the loaded configuration names first.
std::u16string MediumModel();

// The machine's local queues whose driver is one of `drivers`, sorted.
std::vector<std::u16string> QueuesOfDrivers(const std::vector<std::u16string>& drivers);

// The links of the package's Start-menu group, once installed.
void NoteStartMenuLinks(InstalledQueues& queues);

// Whether the install made the fax queue; false with one line in `error`
// saying that the fax function was not installed (and whether the printer
// was), as the installer's finish page does not.
bool FaxFunctionInstalled(const InstalledQueues& queues, std::string& error);

// Lays the medium, installs the package in `language` (a language word,
// such as "English") for a printer at `address` (an empty address: the USB
// printer plugged in) with the install worker alone, without its pages
// (the medium's command-line install, Install.exe, in a process of its
// own), and names the queues; false with one line in `error` when a step
// failed, in the installer's words when it gave some (an install whose fax
// function failed among them).
bool InstallPackage(const std::filesystem::path& bin, const std::u16string& language, const std::u16string& address,
                    InstalledQueues& queues, std::string& error);

} // namespace zeruv_run
