#include "text_replace.h"

void ReplaceAll(std::u16string& text, std::u16string_view marker, std::u16string_view value) {
    if (marker.empty())
        return;
    for (std::size_t at = text.find(marker); at != std::u16string::npos; at = text.find(marker, at + value.size()))
        text.replace(at, marker.size(), value);
}
