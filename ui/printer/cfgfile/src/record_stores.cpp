// Custom papers and watermarks: plain records kept under their names.
#include "cfgfile/settings_store.h"
#include "model/paper_table.h"
#include "store_frame.h"

#include <algorithm>

namespace printprops {
namespace {

BOOL LoadRecord(LPCWSTR section, LPCWSTR name, void* out, DWORD size) {
    std::vector<std::uint8_t> record;
    if (!out || !LoadEntry(section, name, size, &record))
        return FALSE;
    std::copy(record.begin(), record.end(), static_cast<std::uint8_t*>(out));
    return TRUE;
}

} // namespace

BOOL CCustomPaperStore::Save(LPCWSTR name, const void* data, DWORD size) {
    if (size != kCustomPaperRecordSize)
        return FALSE;
    return SaveEntry(kCustomPaperSection, name, data, size);
}

BOOL CCustomPaperStore::Delete(LPCWSTR name) { return DeleteEntry(kCustomPaperSection, name); }

BOOL CCustomPaperStore::Load(LPCWSTR name, void* out, DWORD size) {
    if (size != kCustomPaperRecordSize)
        return FALSE;
    return LoadRecord(kCustomPaperSection, name, out, size);
}

BOOL CCustomPaperStore::SaveCurrent(LPCWSTR, const void*) { return FALSE; }

int CCustomPaperStore::List(CNameList* names, int capacity) { return ListEntries(kCustomPaperSection, names, capacity); }

BOOL CCustomPaperStore::Init() { return PrepareSettingsFile(); }

BOOL CWatermarkStore::Save(LPCWSTR name, const void* data, DWORD size) {
    return SaveEntry(kWatermarkSection, name, data, size);
}

BOOL CWatermarkStore::Delete(LPCWSTR name) { return DeleteEntry(kWatermarkSection, name); }

BOOL CWatermarkStore::Load(LPCWSTR name, void* out, DWORD size) {
    return LoadRecord(kWatermarkSection, name, out, size);
}

BOOL CWatermarkStore::SaveCurrent(LPCWSTR, const void*) { return FALSE; }

int CWatermarkStore::List(CNameList* names, int capacity) { return ListEntries(kWatermarkSection, names, capacity); }

BOOL CWatermarkStore::Init() { return PrepareSettingsFile(); }

BOOL FindCustomPaper(LONG paperId, BYTE* record) {
    if (!record)
        return FALSE;
    CCustomPaperStore store;
    if (store.GetCount() <= 0)
        return FALSE;
    CNameList names;
    int count = store.List(&names, names.Count());
    for (int i = 0; i < count; ++i) {
        if (store.Load(names.Name(i), record, kCustomPaperRecordSize) &&
            devmode::Get(devmode::ConstBytes(record, kCustomPaperRecordSize), devmode::cpaper::PaperId) == paperId)
            return TRUE;
    }
    return FALSE;
}

void InstallCustomPaperLookup() { SetCustomPaperLookup(FindCustomPaper); }

} // namespace printprops
