#include "ansi_text.h"

#include "platform/codepages.h"

bool AnsiHoldsAll(std::u16string_view text) {
    if (text.empty())
        return true;
    BOOL usedDefault = FALSE;
    int bytes = WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, &usedDefault);
    return bytes > 0 && !usedDefault;
}
