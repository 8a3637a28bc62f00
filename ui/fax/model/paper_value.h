// The values of the printer features: the paper records and resolution pairs
// read from the configuration file.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/records.h"

inline constexpr std::size_t kPaperNameChars = 256; // terminator included
inline constexpr float kMmPerInch = 25.4f;
inline constexpr int kSizeUnitsPerInch = 600; // sizes in the file are 1/600 inch

// Tenths of a millimetre as the plug-in reports them: mm x 10 + 0.5, truncated.
LONG TenthsOfMm(float mm);

// One paper entry; sizes as read (1/600 inch) and derived in single precision.
struct CPaperInfo {
    WCHAR name[kPaperNameChars] = {};
    LONG paperNum = 0;
    LONG unit = 0; // kept from the file, never used
    float widthMM = 0;
    float heightMM = 0;
    float widthInch = 0;
    float heightInch = 0;
    LONG width = 0;
    LONG height = 0;
    float mmPerInch = kMmPerInch;
};

class CFeatureValue {
public:
    virtual ~CFeatureValue() = default;
};

class CPaperValue : public CFeatureValue {
public:
    void CopyFrom(const CPaperValue& other) { papers_ = other.papers_; }
    // The name is cut to 255 characters.
    BOOL AddPaper(std::u16string_view name, LONG width, LONG height, LONG unit, LONG paperNum);
    // Localised names for papers 9, 1 and 5 from `module`, else from the
    // plug-in's own texts; the other entries keep the file's names.
    BOOL LoadPaperNames(HMODULE module);

    std::size_t GetCount() const { return papers_.size(); }
    const CPaperInfo* GetAt(int index) const;
    // None for an index outside the list.
    std::optional<LONG> GetPaperNum(int index) const;
    std::optional<LONG> GetPaperWidth(int index) const;  // tenths of a millimetre
    std::optional<LONG> GetPaperLength(int index) const; // tenths of a millimetre

private:
    std::vector<CPaperInfo> papers_;
};

class CResolutionValue : public CFeatureValue {
public:
    void Add(SIZE resolution) { resolutions_.push_back(resolution); }
    std::size_t GetCount() const { return resolutions_.size(); }
    // cx horizontal, cy vertical dpi; none for an index outside the list.
    std::optional<SIZE> GetAt(int index) const;
    // The string id of each entry's display name, by its vertical
    // resolution; an unknown one repeats the id before it (0 for the first).
    std::vector<UINT> DisplayStringIds() const;

private:
    std::vector<SIZE> resolutions_;
};

// Orientation entries are fixed: 0 portrait, 1 landscape.
class COrientationValue : public CFeatureValue {};
