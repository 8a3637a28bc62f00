// zeruv-sheet: pictures of a queue's property sheet on the machine
// (ZERUV_MACHINE), for a person to look at the pages.
//
//   zeruv-sheet QUEUE [--device] [--out FOLDER]
//
// Without --device the document sheet, as an application's document
// settings open it; with it the queue's own properties. Each page goes to
// FOLDER (default: sheet-pictures) as document-N.png or device-N.png.
// The machine must exist: only the main command sets one up.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "machine_check.h"
#include "platform/text.h"
#include "sheet_pictures.h"

namespace {

constexpr char kUsage[] =
    "usage: zeruv-sheet QUEUE [--device] [--out FOLDER]\n"
    "Pictures of each page of the queue's document property sheet, as an\n"
    "application's document settings open it, or of its own properties with\n"
    "--device, written to FOLDER (sheet-pictures when not given) as\n"
    "document-N.png or device-N.png; the sheet is cancelled. The machine is the\n"
    "one in the folder ZERUV_MACHINE names (./machine when unset); only the main\n"
    "command (./scripts/run.sh) sets one up.\n"
    "  --help  print this and do nothing else\n";

} // namespace

int main(int argc, char** argv) {
    if (std::find(argv + 1, argv + argc, std::string_view("--help")) != argv + argc) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::u16string queue;
    auto kind = zeruv_sheet::SheetKind::Document;
    std::filesystem::path folder = "sheet-pictures";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--device") == 0) {
            kind = zeruv_sheet::SheetKind::Device;
        } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            folder = argv[++i];
        } else if (argv[i][0] != '-' && queue.empty()) {
            queue = platform::ToUtf16(argv[i]);
        } else {
            queue.clear();
            break;
        }
    }
    if (queue.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string error;
    if (!zeruv_host::MachineIsSetUp(error)) {
        std::fprintf(stderr, "zeruv-sheet: %s\n", error.c_str());
        return 1;
    }
    auto files = zeruv_sheet::WriteSheetPictures(queue, kind, folder, error);
    if (files.empty()) {
        std::fprintf(stderr, "zeruv-sheet: %s\n", error.c_str());
        return 1;
    }
    for (const auto& file : files)
        std::printf("%s\n", file.string().c_str());
    return 0;
}
