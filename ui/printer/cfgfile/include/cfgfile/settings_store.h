// The per-user printer settings file and the stores the pages keep their
// favourites, current setting, custom papers and watermarks in. No store
// caches anything: every operation loads the file, works and saves it again.
#pragma once

#include <string>
#include <vector>

#include "devmode/devmode_layout.h"
#include "model/private_field_table.h"
#include "platform/win_types.h"

namespace printprops {

constexpr DWORD kFavoriteRecordSize = 5576; // private part, public part, 512 reserved bytes
constexpr DWORD kCustomPaperRecordSize = devmode::kCustomPaperSize;
constexpr DWORD kWatermarkRecordSize = devmode::kWatermarkSize;
constexpr int kMaxStoreEntries = 16;
constexpr std::size_t kMaxEntryNameChars = 31;

// Names of a store's section, filled by CSettingStore::List.
class CNameList {
public:
    explicit CNameList(int count = 32, int length = 64);
    ~CNameList();
    CNameList(const CNameList&) = delete;
    CNameList& operator=(const CNameList&) = delete;

    int Count() const { return count_; }
    int Length() const { return length_; }
    const WCHAR* Name(int index) const { return buffers_[static_cast<std::size_t>(index)]; }
    WCHAR* const* Buffers() const { return buffers_.data(); }
    // True when a buffer holds exactly that name.
    bool Contains(LPCWSTR name) const;

private:
    int count_;
    int length_;
    std::vector<WCHAR*> buffers_;
};

class CSettingStore {
public:
    virtual ~CSettingStore() = default;
    // All return 1 for success, 0 for failure, or a count.
    virtual BOOL Save(LPCWSTR name, const void* data, DWORD size) = 0;
    virtual BOOL Delete(LPCWSTR name) = 0;
    virtual BOOL Load(LPCWSTR name, void* out, DWORD size) = 0;
    virtual BOOL SaveCurrent(LPCWSTR name, const void* data) = 0;
    virtual int List(CNameList* names, int capacity) = 0;
    virtual BOOL Init() = 0;
    virtual int GetCount();
    virtual int GetMaxCount();
};

// Favourites: `data` and `out` are the SettingsAccess of a UI context (its working device mode).
class CFavoriteStore : public CSettingStore {
public:
    BOOL Save(LPCWSTR name, const void* data, DWORD size) override;
    BOOL Delete(LPCWSTR name) override;
    // With a null `out` it only tells whether a well-sized entry exists.
    BOOL Load(LPCWSTR name, void* out, DWORD size) override;
    // Makes the entry the only one of the current setting.
    BOOL SaveCurrent(LPCWSTR name, const void* data) override;
    int List(CNameList* names, int capacity) override;
    // Ensures the tree without the watermark section.
    BOOL Init() override;
    // The favourite under another name, in its place in the list; false when
    // it is missing or a favourite of the new name exists.
    BOOL Rename(LPCWSTR name, LPCWSTR newName);
};

// Custom papers: 72-byte records.
class CCustomPaperStore : public CSettingStore {
public:
    BOOL Save(LPCWSTR name, const void* data, DWORD size) override;
    BOOL Delete(LPCWSTR name) override;
    BOOL Load(LPCWSTR name, void* out, DWORD size) override;
    BOOL SaveCurrent(LPCWSTR name, const void* data) override;
    int List(CNameList* names, int capacity) override;
    BOOL Init() override;
};

// Watermarks: records of the caller's size (816 bytes for WatermarkData).
class CWatermarkStore : public CSettingStore {
public:
    BOOL Save(LPCWSTR name, const void* data, DWORD size) override;
    BOOL Delete(LPCWSTR name) override;
    BOOL Load(LPCWSTR name, void* out, DWORD size) override;
    BOOL SaveCurrent(LPCWSTR name, const void* data) override;
    int List(CNameList* names, int capacity) override;
    BOOL Init() override;
};

// The user's application-data folder (a Windows path), empty when it cannot be had.
std::u16string GetAppDataFolder();

// "<application data>\Corvane\ZQT40\7306settings.dat", creating the two
// folders; the application data comes from the machine's known folders.
// False when the folder cannot be had or made.
bool GetSettingsFilePath(std::u16string& path);

// Ensures the whole tree; a file without "version" (another version's) is
// replaced by a fresh file and kept beside it as "<file>.damaged". A damaged
// file is left as it is until it is repaired: FALSE unless what reads whole
// of it holds the whole tree. A damaged file that lost only its version
// entry is still this version's: the repair writes the entry anew.
BOOL PrepareSettingsFile();

// A settings file that does not read whole (cut short, emptied, or damaged
// inside, an entry of another size than its section's among it):
// the stores use every entry that reads whole and leave the file as it is,
// so that the user can be told before it changes. True when the user's
// settings file is so.
bool IsSettingsFileDamaged();
// For a caller that has told the user: a damaged settings file is kept
// beside itself as "<file>.damaged" (".damaged.2" ...; a copy of the same
// bytes made before serves) and written anew with every entry that reads
// whole, so it is told of once. Ensures the whole tree
// as PrepareSettingsFile does; TRUE when the file is sound now.
BOOL RepairSettingsFile();

// Loads the custom paper of that paper id into `record` (72 bytes). On a
// miss the record holds the last entry loaded.
BOOL FindCustomPaper(LONG paperId, BYTE* record);
// Makes the settings model find custom papers in this store (its custom
// paper lookup): the plug-in at process attach, PrintRender before it sizes
// a job's paper.
void InstallCustomPaperLookup();

} // namespace printprops
