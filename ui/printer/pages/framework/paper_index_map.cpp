#include "pages/framework/paper_index_map.h"

#include "devmode/devmode_layout.h"
#include "model/listed_values.h"
#include "plugin/ui_context.h"

namespace {

struct PaperPosition {
    int paperId;
    int index;
};

constexpr PaperPosition kPositions[] = {
    {1, 0},    {9, 1},    {5, 2},    {13, 3},   {37, 4},   {27, 5},   {28, 6},   {20, 7},   {11, 8},
    {43, 9},   {264, 10}, {263, 11}, {260, 12}, {266, 13}, {70, 14},  {34, 15},  {7, 16},   {14, 17},
    {269, 18}, {6, 19},   {31, 20},  {270, 21}, {271, 22}, {288, 23}, {513, 0},  {801, 1},  {771, 2},
    {514, 3},  {798, 4},  {773, 5},
};

} // namespace

PaperIndexMap::PaperIndexMap(UI_CONTEXT* context) : context_(context) {
    index_.fill(-1);
    for (const PaperPosition& p : kPositions) {
        index_[static_cast<std::size_t>(p.paperId)] = p.index;
    }
}

int PaperIndexMap::IndexOf(int paperId) const {
    if (paperId < 0 || static_cast<std::size_t>(paperId) >= index_.size()) {
        return -1;
    }
    return index_[static_cast<std::size_t>(paperId)];
}

void SetSourceFromTray(int tray, UI_CONTEXT* context) {
    if (context == nullptr) {
        return;
    }
    for (const ListedSource& source : ListedSources()) {
        if (source.tray == tray) {
            devmode::Set(context->settings.publicPart, devmode::pub::dmDefaultSource, source.bin);
        }
    }
}
