// Where a paper id stands in the Paper page's list, and the tray choices'
// paper sources.
#pragma once

#include <array>
#include <cstdint>

struct UI_CONTEXT;

class PaperIndexMap {
public:
    explicit PaperIndexMap(UI_CONTEXT* context);
    virtual ~PaperIndexMap() = default;

    // The paper's position in the list, or -1 for an id not listed
    // (negative ids and ids of 1024 and above included).
    int IndexOf(int paperId) const;
    UI_CONTEXT* Context() const { return context_; }

private:
    UI_CONTEXT* context_;
    std::array<std::int32_t, 1024> index_;
};

// Tray 0: automatic source (7); 1: manual (4); 2: upper (1). Other trays change nothing.
void SetSourceFromTray(int tray, UI_CONTEXT* context);
