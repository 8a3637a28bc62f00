/*
 * Story steps that print to the installed printer queue: a test page, and a two-sided job whose
 * duplex guide the scripted user closes. `PrintTestPage` runs the print command in this process
 * with base arguments plus the step's own, and returns the spooler job id; `KeepJob` then takes
 * over the job. The two-sided step first finds the guide's process by its executable name, then
 * waits for its window, posts a click on its close button and waits for the process to end. The
 * process handle is taken before the window wait, so a guide that exits early ends the wait
 * instead of hanging it.
 */
#include "story_use.h"

#include <sched.h>

#include <filesystem>
#include <string>
#include <vector>

#include "flipsheet/flipsheet_app.h"
#include "flipsheet/flipsheet_ids.h"
#include "platform/controls.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/window.h"
#include "print_command.h"
#include "story_jobs.h"

namespace zeruv_run {
namespace {

// The test page printed to the queue with its own settings; the job's id, 0 when it failed.
DWORD PrintTestPage(Story& story, const std::u16string& queue, const std::vector<std::string>& more) {
    std::vector<std::string> args{"-p", platform::ToUtf8(queue), "--test-page", "--paper", "A4"};
    // The step's own arguments come after the base ones, so they follow `--paper A4`.
    args.insert(args.end(), more.begin(), more.end());
    DWORD job = 0;
    // A nonzero exit status gives 0 even if the command set `job`.
    return zeruv_print::RunPrintCommand(args, story.Out(), story.Out(), &job) == 0 ? job : 0;
}

// The duplex guide's process, opened for waiting; null when none runs.
HANDLE GuideProcess() {
    HANDLE found = nullptr;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    // The loop stops at the first process that opens; if `OpenProcess` fails on a match, `found`
    // stays null and the search goes on.
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
         more = Process32NextW(snapshot, &entry))
        if (platform::EqualsNoCase(entry.szExeFile, u"Flipsheet.exe"))
            found = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    // Only the snapshot is closed here; the caller owns and closes the returned process handle.
    CloseHandle(snapshot);
    return found;
}

// The guide's window once its process shows it; null when the process ended first.
HWND WaitForGuide(HANDLE process) {
    DWORD code = STILL_ACTIVE;
    HWND guide = nullptr;
    // Polls without sleeping until the window appears, the exit code can't be read, or the process
    // is no longer STILL_ACTIVE.
    while (!(guide = FindOpenGuide()) && GetExitCodeProcess(process, &code) && code == STILL_ACTIVE)
        sched_yield();
    return guide;
}

} // namespace

bool TestPageStory(Story& story, const std::u16string& printerQueue) {
    return story.Step("The user prints the test page to \"" + platform::ToUtf8(printerQueue) + "\"",
                      [&](StoryStep& step) {
                          const DWORD job = PrintTestPage(story, printerQueue, {"--title", "Test page"});
                          if (!job) {
                              step.result = "the test page did not print";
                              return false;
                          }
                          step.result = "printed";
                          return KeepJob(story, step, job, "the test page", false);
                      });
}

bool TwoSidedStory(Story& story, const std::u16string& printerQueue) {
    return story.Step(
        "The user prints a two-sided job to \"" + platform::ToUtf8(printerQueue) +
            "\"; the duplex guide shows how to turn the paper, and the user closes it",
        [&](StoryStep& step) {
            const DWORD job =
                PrintTestPage(story, printerQueue, {"--duplex", "long", "--title", "Two-sided"});
            if (!job) {
                step.result = "the two-sided job did not print";
                return false;
            }
            HANDLE process = GuideProcess();
            if (!process) {
                step.result = "the two-sided job started no duplex guide";
                return false;
            }
            const HWND guide = WaitForGuide(process);
            // The user clicks the guide's close button; its process ends.
            const bool closed =
                guide && PostMessageW(guide, WM_COMMAND, MAKEWPARAM(IDC_CLOSE_GUIDE, BN_CLICKED), 0);
            // The wait has no timeout and is reached only when the click was posted.
            const bool ended = closed && WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0;
            // The handle is closed on every path once `GuideProcess` has returned it.
            CloseHandle(process);
            if (!ended) {
                step.result =
                    guide ? "the duplex guide did not close" : "the duplex guide ended before it showed";
                return false;
            }
            step.result = "the guide showed and closed";
            return KeepJob(story, step, job, "the two-sided job", false);
        });
}

} // namespace zeruv_run
