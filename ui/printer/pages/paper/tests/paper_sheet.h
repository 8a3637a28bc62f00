// The Paper page on a real property sheet over a UI context of the test
// machine's queue, played by the test user; the page's code is the test
// binary's own copy, so its state and the context can be read directly.
#pragma once

#include <functional>
#include <string_view>

#include "pages/framework/page_state_table.h"
#include "plugin/ui_context.h"
#include "plugin_fixture.h"
#include "platform/test_user.h"

class PaperSheetTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens a sheet holding the Paper page; `act` plays the user and closes it.
    void RunSheet(const std::function<void(HWND sheet, platform::TestUser& user)>& act);
    // Opens the custom paper dialog over a plain window; its result.
    INT_PTR RunDialog(const std::function<void(HWND dialog, platform::TestUser& user)>& act);
    // A stored custom paper.
    static void StorePaper(const std::u16string& name, double width, double length, int id, int unit);

    short Public(devmode::I16Field field) const { return devmode::Get(context->settings.publicPart, field); }
    void SetPublic(devmode::I16Field field, short value) { devmode::Set(context->settings.publicPart, field, value); }
    short Private(devmode::I16Field field) const { return devmode::Get(context->settings.privatePart, field); }
    int Media() const { return static_cast<int>(devmode::Get(context->settings.publicPart, devmode::pub::dmMediaType)); }

    PrintPropsMachine m;
    UiContextPtr context;
    HWND owner = nullptr;
};

// On a sheet whose Paper page is shown: the custom paper dialog opened, a
// size typed (in the unit of radio `unitRadio`, or the dialog's own for 0)
// and saved under `name`, and OK pressed.
void SaveCustomPaperOnSheet(HWND sheet, platform::TestUser& user, int unitRadio, std::u16string_view width,
                            std::u16string_view length, std::u16string_view name);
