#include "pages/paper/custom_paper_store.h"

#include "cfgfile/settings_store.h"

using namespace devmode;

std::vector<StoredCustomPaper> ReadStoredCustomPapers() {
    std::vector<StoredCustomPaper> papers;
    printprops::CCustomPaperStore store;
    printprops::CNameList names;
    const int count = store.List(&names, names.Count());
    for (int i = 0; i < count; ++i) {
        CustomPaperRecord record{};
        if (store.Load(names.Name(i), record.data(), printprops::kCustomPaperRecordSize)) {
            papers.push_back({names.Name(i), DecodeCustomPaper(record)});
        }
    }
    return papers;
}

std::optional<CustomPaper> FindStoredCustomPaper(int paperId) {
    if (!cpaper::IsCustomPaperId(paperId)) {
        return std::nullopt;
    }
    CustomPaperRecord record{};
    if (!printprops::FindCustomPaper(paperId, record.data())) {
        return std::nullopt;
    }
    return DecodeCustomPaper(record);
}

std::optional<CustomPaper> LoadStoredCustomPaper(std::u16string_view entryName) {
    const std::u16string name(entryName);
    CustomPaperRecord record{};
    if (!printprops::CCustomPaperStore().Load(name.c_str(), record.data(), printprops::kCustomPaperRecordSize)) {
        return std::nullopt;
    }
    return DecodeCustomPaper(record);
}

int FirstFreeCustomPaperId(std::span<const StoredCustomPaper> papers) {
    if (papers.size() >= static_cast<std::size_t>(printprops::kMaxStoreEntries)) {
        return -1;
    }
    for (int id = cpaper::kFirstPaperId; id <= cpaper::kLastPaperId; ++id) {
        bool used = false;
        for (const StoredCustomPaper& p : papers) {
            used = used || p.paper.id == id;
        }
        if (!used) {
            return id;
        }
    }
    return -1;
}
