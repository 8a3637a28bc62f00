// The user at the printer queue's property sheets: the device sheet looked
// at, the document sheet opened as the printer's preferences with two pages
// per sheet and a text watermark chosen, kept as the queue's settings.
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "platform/machine.h"
#include "platform/text.h"
#include "resources/printprops_ids.h"
#include "sheet_pictures.h"
#include "story_use.h"

namespace zeruv_run {
namespace {

namespace fs = std::filesystem;

// The pages' order in the document sheet, and the items chosen: the second
// of the pages-per-sheet list ("2 pages") and the first watermark after
// "no watermark", a text one.
constexpr int kLayoutPage = 2;
constexpr int kWatermarkPage = 3;
constexpr int kTwoPagesPerSheet = 1;
constexpr int kFirstTextWatermark = 1;

// The sheet's pictures, copied into the report as "<name>-<n>.png".
bool KeepSheetPictures(Story& story, StoryStep& step, const std::vector<fs::path>& pictures, const std::string& name,
                       const std::string& caption) {
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string page = std::to_string(i + 1);
        if (!story.AddPicture(step, pictures[i], name + "-" + page + ".png", caption + ", page " + page)) {
            step.result = "no picture of " + caption + ", page " + page;
            return false;
        }
    }
    return true;
}

} // namespace

bool PrinterSheetsStory(Story& story, const std::u16string& printerQueue) {
    return story.Step("The user opens the printer's property sheets on \"" + platform::ToUtf8(printerQueue) +
                          "\" and sets two pages per sheet and a text watermark",
                      [&](StoryStep& step) {
                          const fs::path scratch = platform::MachineRoot() / "sheets";
                          std::string error;
                          const std::vector<fs::path> device = zeruv_sheet::WriteSheetPictures(
                              printerQueue, zeruv_sheet::SheetKind::Device, scratch, error);
                          if (device.empty()) {
                              step.result = "the device sheet: " + error;
                              return false;
                          }
                          const std::vector<fs::path> document = zeruv_sheet::SetPrintingPreferences(
                              printerQueue,
                              {{kLayoutPage, IDC_LAYOUT_PAGES, kTwoPagesPerSheet},
                               {kWatermarkPage, IDC_WM_LIST, kFirstTextWatermark}},
                              scratch, error);
                          if (document.empty()) {
                              step.result = "the document sheet: " + error;
                              return false;
                          }
                          step.result = "the queue prints two pages per sheet with a watermark";
                          return KeepSheetPictures(story, step, device, "printer-device-sheet",
                                                   "the printer's device sheet") &&
                                 KeepSheetPictures(story, step, document, "printer-document-sheet",
                                                   "the printer's document sheet");
                      });
}

bool FaxSheetsStory(Story& story, const std::u16string& faxQueue) {
    return story.Step("The user looks at the fax queue's settings on \"" + platform::ToUtf8(faxQueue) +
                          "\" and its About page, and cancels",
                      [&](StoryStep& step) {
                          const fs::path scratch = platform::MachineRoot() / "sheets" / "fax";
                          std::string error;
                          for (const auto& [kind, name, caption] :
                               {std::tuple{zeruv_sheet::SheetKind::Document, "fax-document-sheet",
                                           "the fax queue's document sheet (FaxProps)"},
                                std::tuple{zeruv_sheet::SheetKind::Device, "fax-device-sheet",
                                           "the fax queue's device sheet (FaxProps)"}}) {
                              const std::vector<fs::path> pictures =
                                  zeruv_sheet::WriteSheetPictures(faxQueue, kind, scratch, error);
                              if (pictures.empty()) {
                                  step.result = std::string(caption) + ": " + error;
                                  return false;
                              }
                              if (!KeepSheetPictures(story, step, pictures, name, caption))
                                  return false;
                          }
                          step.result = "the sheets showed the fax settings and the About page";
                          return true;
                      });
}

} // namespace zeruv_run
