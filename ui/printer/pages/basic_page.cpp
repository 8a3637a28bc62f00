#include "pages/basic_page.h"

#include "devmode/devmode_layout.h"
#include "pages/page_messages.h"
#include "plugin/ui_context.h"

void BasicPage::MarkUntitled() {
    if (Context() == nullptr) {
        return;
    }
    devmode::Set(Context()->settings.privatePart, devmode::priv::FavoriteName, UntitledNameOr(Context()));
}

BOOL BasicPage::OnInitDialog() {
    if (!changeWatch) {
        changeWatch = std::make_unique<printprops::ChangeWatch>();
    }
    return TRUE;
}

printprops::ChangeWatch* SheetChangeWatch() {
    auto* basic = static_cast<BasicPage*>(FindPageState(PageSlot::Basic));
    return basic != nullptr ? basic->changeWatch.get() : nullptr;
}
