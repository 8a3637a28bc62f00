#include "flipsheet/flipsheet_state.h"

#include "platform/libraries.h"

namespace {

std::u16string OwnFolder() {
    WCHAR path[MAX_PATH + 1] = {};
    DWORD chars = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::u16string file(path, chars);
    std::size_t slash = file.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : file.substr(0, slash + 1);
}

} // namespace

FlipsheetState& Flipsheet() {
    static FlipsheetState state;
    return state;
}

void ResetFlipsheetState(std::u16string commandLine, std::u16string programFolder) {
    FlipsheetState& state = Flipsheet();
    if (state.g_hLangLib)
        FreeLibrary(state.g_hLangLib);
    state = FlipsheetState{};
    state.commandLine = std::move(commandLine);
    state.programFolder = programFolder.empty() ? OwnFolder() : std::move(programFolder);
}
