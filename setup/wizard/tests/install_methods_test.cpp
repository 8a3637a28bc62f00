// The main page's install methods by model type and wireless adapter.
#include <gtest/gtest.h>

#include "platform/format.h"
#include "platform/text.h"
#include "setup_wizard/install_methods.h"

namespace {

ModelEntry Entry(const char16_t* type, const char16_t* name) {
    ModelEntry e{};
    platform::CopyTruncated(type, e.type, kModelFieldChars);
    platform::CopyTruncated(name, e.name, kModelFieldChars);
    return e;
}

TEST(InstallMethods, ModelTypeAndAdapterDecide) {
    const std::vector<ModelEntry> models = {Entry(u"1", u"USB Only"),   Entry(u"2", u"Wired"),
                                            Entry(u"4", u"Wireless"),  Entry(u"3", u"Odd"),
                                            Entry(u"2", u"Odd"),       Entry(u"4", u"Twice"),
                                            Entry(u"1", u"Twice")};
    const struct {
        const char16_t* model;
        bool adapter;
        bool usb, wired, wireless;
        int method;
    } cases[] = {
        {u"USB Only", true, true, false, false, METHOD_USB}, // an adapter changes nothing
        {u"Wired", true, true, true, false, METHOD_USB},
        {u"Wireless", true, true, false, true, METHOD_ONE_STEP_WIRELESS},
        {u"Wireless", false, true, false, true, METHOD_USB},
        {u"Unknown", false, true, true, true, METHOD_USB},
        {u"Unknown", true, true, true, true, METHOD_ONE_STEP_WIRELESS},
        {u"Odd", false, true, true, false, METHOD_USB},   // an entry of another type is passed over
        {u"Twice", true, true, false, true, METHOD_ONE_STEP_WIRELESS}, // the first deciding entry holds
        {u"usb only", false, true, true, true, METHOD_USB}, // names compare exactly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.model) + (c.adapter ? " with adapter" : " without adapter"));
        const MethodGroups groups = DecideMethodGroups(models, c.model, c.adapter);
        EXPECT_EQ(groups.usb, c.usb);
        EXPECT_EQ(groups.wired, c.wired);
        EXPECT_EQ(groups.wireless, c.wireless);
        EXPECT_EQ(groups.method, c.method);
    }
}

} // namespace
