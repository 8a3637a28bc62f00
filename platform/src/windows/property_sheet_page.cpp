// Property sheet pages: each keeps its own copy of the caller's record, and
// its callback hears when it is referenced, created and released.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/activation_context.h"
#include "windows/property_sheet_internal.h"

namespace platform::windows {
namespace {

struct LivePages {
    std::mutex lock;
    std::set<HPROPSHEETPAGE> pages;
};

LivePages& Live() {
    static LivePages* live = new LivePages;
    return *live;
}

} // namespace

std::u16string TextOrResource(HINSTANCE instance, LPCWSTR text) {
    if (!text)
        return {};
    if (!IS_INTRESOURCE(text))
        return text;
    const WCHAR* loaded = nullptr;
    int n = LoadStringW(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)),
                        reinterpret_cast<LPWSTR>(&loaded), 0);
    return n > 0 && loaded ? std::u16string(loaded, static_cast<std::size_t>(n)) : std::u16string();
}

bool IsLivePage(HPROPSHEETPAGE page) {
    std::lock_guard g(Live().lock);
    return page && Live().pages.count(page) != 0;
}

UINT PageCallback(HPROPSHEETPAGE page, HWND window, UINT message, UINT otherwise) {
    if (!(page->Flags() & PSP_USECALLBACK) || !page->Record().pfnCallback)
        return otherwise;
    return page->Record().pfnCallback(window, message, &page->Record());
}

bool PageTemplate(HPROPSHEETPAGE page, DialogTemplate& out) {
    return LoadTemplate(page->Record().hInstance, page->Record().pszTemplate, out);
}

} // namespace platform::windows

using namespace platform::windows;

HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW record) {
    if (!record || record->dwSize < PROPSHEETPAGEW_V1_SIZE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Pages from templates in memory carry no size to bound the reading of
    // the template: only templates of a module are taken.
    if (record->dwFlags & PSP_DLGINDIRECT) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto* page = new PropertySheetPage;
    std::size_t bytes = std::max<std::size_t>(record->dwSize, sizeof(PROPSHEETPAGEW));
    page->storage.assign((bytes + 7) / 8, 0);
    std::memcpy(page->storage.data(), record, record->dwSize);
    PROPSHEETPAGEW& copy = page->Record();
    if (copy.dwFlags & PSP_USETITLE)
        page->title = TextOrResource(copy.hInstance, copy.pszTitle);
    if ((copy.dwFlags & PSP_USEREFPARENT) && copy.pcRefParent)
        ++*copy.pcRefParent;
    {
        std::lock_guard g(Live().lock);
        Live().pages.insert(page);
    }
    PageCallback(page, nullptr, PSPCB_ADDREF, 0);
    return page;
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
    {
        std::lock_guard g(Live().lock);
        if (!page || !Live().pages.erase(page)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    PageCallback(page, nullptr, PSPCB_RELEASE, 0);
    PROPSHEETPAGEW& copy = page->Record();
    if ((copy.dwFlags & PSP_USEREFPARENT) && copy.pcRefParent && *copy.pcRefParent > 0)
        --*copy.pcRefParent;
    delete page;
    return TRUE;
}
