/*
 * Two steps of the story: installing the package from its medium in one language, and uninstalling
 * it and then comparing the machine with the fresh machine. Each step runs as a lambda passed to
 * `story.Step`, which sets `step.result` and returns whether the step succeeded. The install fills
 * `queues`, which later steps use to print and fax. The uninstall writes each leftover to the
 * story's output and to `step.machineDifferences`.
 */
#include "story_install.h"

#include "machine_leftovers.h"
#include "package_uninstall.h"
#include "platform/text.h"

namespace zeruv_run {

bool InstallStory(Story& story, const std::filesystem::path& bin, const std::u16string& language,
                  InstalledQueues& queues) {
    return story.Step("The user installs the package from its medium in " + platform::ToUtf8(language),
                      [&](StoryStep& step) {
        std::string error;
        // The install step writes its progress lines as it goes.
        story.Out().flush();
        // On failure `error` holds the reason, and the reason becomes the step's result.
        if (!InstallPackage(bin, language, u"127.0.0.1", queues, error)) {
            step.result = error;
            return false;
        }
        // A queue set an earlier run installed stays; the new one is numbered past it.
        for (const std::u16string& queue : queues.earlier)
            story.Out() << "   An earlier run left: queue \"" << platform::ToUtf8(queue) << "\"\n";
        for (const std::u16string& link : queues.startMenuLinks)
            story.Out() << "   Start-menu link: " << platform::ToUtf8(link) << "\n";
        step.result = "printer queue \"" + platform::ToUtf8(queues.printer) + "\", fax queue \"" +
                      platform::ToUtf8(queues.fax) + "\"";
        return true;
    });
}

bool UninstallStory(Story& story) {
    return story.Step("The user uninstalls the package from Windows' list of installed programs", [&](StoryStep& step) {
        std::string error;
        std::vector<Leftover> leftovers;
        // The `||` short-circuits: when the uninstall fails, leftovers are not gathered, and
        // `error` holds whichever call failed.
        if (!UninstallPackage(error) || !MachineLeftovers(leftovers, error)) {
            step.result = error;
            return false;
        }
        story.Out() << "   The machine holds, against the fresh machine:" << (leftovers.empty() ? " nothing more" : "")
                    << "\n";
        // Starts true, so a machine with no leftovers counts as holding only what stays by design.
        bool onlyByDesign = true;
        for (const Leftover& left : leftovers) {
            const std::string line = left.kind + ": " + left.difference +
                                     (left.reason.empty() ? " (not by design)" : " (by design: " + left.reason + ")");
            story.Out() << "     " << line << "\n";
            step.machineDifferences.push_back(line);
            // A single leftover with no reason makes this false for the rest of the loop.
            onlyByDesign = onlyByDesign && !left.reason.empty();
        }
        step.result = onlyByDesign ? "uninstalled; nothing left but what stays by design"
                                   : "uninstalled, but the machine still holds what the install made";
        // The step succeeds even when leftovers are not by design; only the result text tells the
        // two cases apart.
        return true;
    });
}

} // namespace zeruv_run
