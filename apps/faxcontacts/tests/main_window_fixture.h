// The address book window open without a modal loop, a phone book "read"
// into it, and the message windows an action shows, answered in turn.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app_resources.h"
#include "windows/faxcontacts_dialog.h"
#include "faxcontacts_fixture.h"
#include "faxcontacts_resource_ids.h"
#include "language.h"
#include "phone_book/phone_book.h"
#include "platform/libraries.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/test_user.h"

namespace contacts_test {

inline Tag_PhoneInfo Entry(int number, std::u16string_view name, std::u16string_view fax) {
    Tag_PhoneInfo e;
    e.number = number;
    StorePhoneText(e.name, name);
    StorePhoneText(e.fax, fax);
    return e;
}

inline Tag_GroupInfo Group(int id, std::u16string_view name, std::vector<int> members) {
    Tag_GroupInfo g;
    g.id = static_cast<std::uint8_t>(id);
    StorePhoneText(g.name, name);
    for (std::size_t i = 0; i < members.size(); ++i)
        g.members[i] = static_cast<std::uint8_t>(members[i]);
    g.memberCount = static_cast<std::uint8_t>(members.size());
    return g;
}

// `count` entries numbered from 1, named "Name<n>" with fax "<n>".
inline std::vector<Tag_PhoneInfo> NumberedEntries(int count) {
    std::vector<Tag_PhoneInfo> entries;
    for (int n = 1; n <= count; ++n)
        entries.push_back(Entry(n, u"Name" + platform::ToUtf16(std::to_string(n)),
                                platform::ToUtf16(std::to_string(n))));
    return entries;
}

// Timers run on the virtual clock while it lives.
struct VirtualTime {
    VirtualTime() {
        SYSTEMTIME start{2026, 12, 1, 14, 9, 0, 0, 0};
        EXPECT_TRUE(platform::UseVirtualClock(start));
    }
    ~VirtualTime() { platform::UseRealClock(); }
};

class MainWindowTest : public ContactsTest {
protected:
    // `english`: the window of the English language library, else of the program's own texts.
    explicit MainWindowTest(bool english = false) {
        g_strJobId = u"31";
        if (english) {
            PlaceEnglishLibrary();
            SetLanguageValue(u"English");
            EXPECT_EQ(LoadLanguageLibrary(english_), 1);
            SetFaxResourceModule(english_);
        }
        EXPECT_TRUE(window_.CreateModeless(nullptr));
    }
    ~MainWindowTest() override {
        if (IsWindow(window_.m_hWnd))
            DestroyWindow(window_.m_hWnd);
        SetFaxResourceModule(nullptr);
        if (english_)
            FreeLibrary(english_);
    }

    HWND Item(int id) const { return GetDlgItem(window_.m_hWnd, id); }
    bool Enabled(int id) const { return platform::TestUser::IsEnabled(Item(id)); }

    // As a successful read from the device leaves the window.
    void ReadBook(std::vector<Tag_PhoneInfo> entries, std::vector<Tag_GroupInfo> groups = {}) {
        g_arrPhoneInfo = std::move(entries);
        g_arrGroupInfo = std::move(groups);
        window_.m_bPhoneBookRead = 1;
        window_.m_bModified = 0;
        window_.FillGroupCombo();
        window_.RefreshPhoneBookList();
        window_.UpdatePhoneBookButtons();
    }

    // The rows of a list, each row's columns joined by "|".
    static std::vector<std::u16string> Rows(ReportList& list) {
        std::vector<std::u16string> rows;
        for (int row = 0; row < list.Count(); ++row) {
            auto columns = list.RowTexts(row);
            std::u16string text;
            for (std::size_t i = 0; i < columns.size(); ++i)
                text += (i ? u"|" : u"") + columns[i];
            rows.push_back(text);
        }
        return rows;
    }
    std::vector<std::u16string> PhoneRows() { return Rows(window_.PhoneList()); }
    std::vector<std::u16string> RecipientRows() { return Rows(window_.Recipients()); }

    // The next `count` message windows: their texts are kept in tips_ and
    // each is left with `button` (IDC_TIP_OK, IDC_TIP_CANCEL, or 0 for Esc).
    void AnswerTips(int count, int button = IDC_TIP_OK) {
        for (int i = 0; i < count; ++i)
            user_.WhenDialogWaits([this, button](HWND tip) {
                tips_.push_back(platform::TestUser::Text(GetDlgItem(tip, IDC_TIP_TEXT)));
                if (button == 0)
                    user_.PressKey(tip, VK_ESCAPE);
                else
                    user_.Click(GetDlgItem(tip, button));
            });
    }
    static std::vector<std::u16string> Texts(std::initializer_list<UINT> ids) {
        std::vector<std::u16string> texts;
        for (UINT id : ids)
            texts.push_back(LoadFaxString(id));
        return texts;
    }

    VirtualTime clock_;
    platform::TestUser user_;
    CFaxContactsDlg window_;
    std::vector<std::u16string> tips_;
    HMODULE english_ = nullptr;
};

} // namespace contacts_test
