#include "platform/registry.h"

#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine.h"
#include "platform/machine_settings.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes wideBytes(std::u16string_view text, bool terminator) {
    Bytes out;
    for (char16_t c : text) {
        out.push_back(static_cast<BYTE>(c & 0xFF));
        out.push_back(static_cast<BYTE>(c >> 8));
    }
    if (terminator)
        out.insert(out.end(), {0, 0});
    return out;
}

HKEY createKey(HKEY root, const char16_t* path, ACCESS_MASK sam = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, sam, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
}

LONG setValue(HKEY key, const char16_t* name, DWORD type, const Bytes& data) {
    return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

// Reads a value by the size protocol: size query, then a read of that size.
Bytes readValue(HKEY key, const char16_t* name, DWORD* type = nullptr) {
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, type, nullptr, &size), ERROR_SUCCESS);
    Bytes data(size + 1, 0xEE);
    DWORD got = size;
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, type, data.data(), &got), ERROR_SUCCESS);
    EXPECT_EQ(got, size);
    EXPECT_EQ(data[size], 0xEE) << "wrote past the stored size";
    data.resize(size);
    return data;
}

std::vector<std::u16string> subkeyNames(HKEY key) {
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD chars = 256;
        LONG rc = RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        EXPECT_EQ(rc, ERROR_SUCCESS);
        names.emplace_back(name, chars);
    }
    return names;
}

std::vector<std::u16string> valueNames(HKEY key) {
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD chars = 256;
        LONG rc = RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        EXPECT_EQ(rc, ERROR_SUCCESS);
        names.emplace_back(name, chars);
    }
    return names;
}

TEST(Registry, ValuesComeBackAsStoredBytes) {
    platform_testing::TempMachine machine;
    HKEY key = createKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zeruv");
    struct Case {
        const char16_t* name;
        DWORD type;
        Bytes data;
    };
    const Case cases[] = {
        {u"WithTerminator", REG_SZ, wideBytes(u"Fax", true)},
        {u"WithoutTerminator", REG_SZ, wideBytes(u"Fax", false)},
        {u"Empty", REG_SZ, {}},
        {u"Dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {u"Binary", REG_BINARY, {0, 1, 0, 255, 0}},
        {u"Multi", REG_MULTI_SZ, wideBytes(std::u16string(u"a\0b\0", 4), true)},
        {u"", REG_EXPAND_SZ, wideBytes(u"%TEMP%", true)},
    };
    for (const auto& c : cases)
        ASSERT_EQ(setValue(key, c.name, c.type, c.data), ERROR_SUCCESS);
    for (const auto& c : cases) {
        DWORD type = 0;
        EXPECT_EQ(readValue(key, c.name, &type), c.data) << platform::ToUtf8(c.name);
        EXPECT_EQ(type, c.type);
    }
    // The default value answers to a null name too.
    EXPECT_EQ(readValue(key, nullptr), wideBytes(u"%TEMP%", true));
    RegCloseKey(key);
}

TEST(Registry, ShortBufferGetsMoreDataAndTheSizeNeeded) {
    platform_testing::TempMachine machine;
    HKEY key = createKey(HKEY_CURRENT_USER, u"Software\\Zeruv");
    const Bytes stored = wideBytes(u"Fax1", false); // 8 bytes
    ASSERT_EQ(setValue(key, u"Name", REG_SZ, stored), ERROR_SUCCESS);
    struct Case {
        DWORD room;
        LONG result;
    };
    for (const auto& c : {Case{7, ERROR_MORE_DATA}, Case{8, ERROR_SUCCESS}, Case{9, ERROR_SUCCESS}}) {
        Bytes buffer(c.room, 0xEE);
        DWORD size = c.room;
        DWORD type = 0;
        EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, buffer.data(), &size), c.result) << c.room;
        EXPECT_EQ(size, 8u);
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        if (c.result == ERROR_SUCCESS) {
            EXPECT_TRUE(std::equal(stored.begin(), stored.end(), buffer.begin()));
            if (c.room > 8) {
                EXPECT_EQ(buffer[8], 0xEE);
            }
        }

        // The same protocol through enumeration.
        WCHAR name[8];
        DWORD chars = 8;
        Bytes enumBuffer(c.room, 0xEE);
        DWORD enumSize = c.room;
        EXPECT_EQ(RegEnumValueW(key, 0, name, &chars, nullptr, nullptr, enumBuffer.data(), &enumSize),
                  c.result);
        EXPECT_EQ(enumSize, 8u);
    }
    // A name needs room for its terminator: "Name" needs 5 characters.
    for (const auto& c : {Case{4, ERROR_MORE_DATA}, Case{5, ERROR_SUCCESS}, Case{6, ERROR_SUCCESS}}) {
        WCHAR name[8];
        DWORD chars = c.room;
        EXPECT_EQ(RegEnumValueW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), c.result)
            << c.room;
        if (c.result == ERROR_SUCCESS) {
            EXPECT_EQ(chars, 4u);
            EXPECT_EQ(std::u16string(name), u"Name");
        }
    }
    RegCloseKey(key);
}

TEST(Registry, NamesMatchWithoutCaseAndKeepTheirCase) {
    platform_testing::TempMachine machine;
    HKEY created = createKey(HKEY_LOCAL_MACHINE, u"Software\\ZeRuv\\Printer");
    ASSERT_EQ(setValue(created, u"First", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(setValue(created, u"PortName", REG_SZ, wideBytes(u"LPT1:", true)), ERROR_SUCCESS);

    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\zeruv\\PRINTER", 0, KEY_ALL_ACCESS, &opened),
              ERROR_SUCCESS);
    EXPECT_EQ(readValue(opened, u"PORTNAME"), wideBytes(u"LPT1:", true));
    // Overwriting through another case keeps the first name and its place.
    ASSERT_EQ(setValue(opened, u"portname", REG_SZ, wideBytes(u"FILE:", true)), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(opened), (std::vector<std::u16string>{u"First", u"PortName"}));
    EXPECT_EQ(readValue(created, u"PortName"), wideBytes(u"FILE:", true));

    DWORD disposition = 0;
    HKEY again = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"software\\ZERUV", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &again, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    EXPECT_EQ(subkeyNames(again), (std::vector<std::u16string>{u"Printer"}));
    for (HKEY k : {created, opened, again})
        RegCloseKey(k);
}

TEST(Registry, EnumerationOrderAndKeyInfo) {
    platform_testing::TempMachine machine;
    HKEY key = createKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Order");
    for (const char16_t* name : {u"gamma", u"Beta", u"alpha2", u"ALPHA"})
        RegCloseKey(createKey(key, name));
    for (const char16_t* name : {u"zulu", u"Alpha", u"mike"})
        ASSERT_EQ(setValue(key, name, REG_BINARY, Bytes(3, 1)), ERROR_SUCCESS);
    ASSERT_EQ(setValue(key, u"Alpha", REG_BINARY, Bytes(10, 2)), ERROR_SUCCESS);

    EXPECT_EQ(subkeyNames(key), (std::vector<std::u16string>{u"ALPHA", u"alpha2", u"Beta", u"gamma"}));
    EXPECT_EQ(valueNames(key), (std::vector<std::u16string>{u"zulu", u"Alpha", u"mike"}));

    DWORD subkeys = 0, maxSubkey = 0, values = 0, maxName = 0, maxData = 0;
    FILETIME written{};
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values,
                               &maxName, &maxData, nullptr, &written),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 4u);
    EXPECT_EQ(maxSubkey, 6u);
    EXPECT_EQ(values, 3u);
    EXPECT_EQ(maxName, 5u);
    EXPECT_EQ(maxData, 10u);
    EXPECT_NE(written.dwHighDateTime, 0u);
    RegCloseKey(key);
}

// A key's last write moves when a key is made below it; the keys one call
// makes below each other are written by that call, at its time.
TEST(Registry, MakingKeysMovesTheLastWriteOfTheKeyAbove) {
    platform_testing::TempMachine machine;
    const auto lastWrite = [](HKEY key) {
        FILETIME written{};
        EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, &written),
                  ERROR_SUCCESS);
        return (std::uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime;
    };
    const auto later = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
    HKEY top = createKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Times");
    const std::uint64_t made = lastWrite(top);
    later();
    HKEY c = createKey(top, u"A\\B\\C");
    HKEY a = createKey(top, u"a");
    HKEY b = createKey(top, u"a\\b");
    EXPECT_GT(lastWrite(top), made);
    for (HKEY k : {a, b, c})
        EXPECT_EQ(lastWrite(k), lastWrite(top));

    later();
    HKEY d = createKey(b, u"D");
    EXPECT_GT(lastWrite(b), lastWrite(a));
    EXPECT_EQ(lastWrite(d), lastWrite(b));
    EXPECT_EQ(lastWrite(a), lastWrite(c));
    for (HKEY k : {top, a, b, c, d})
        RegCloseKey(k);
}

TEST(Registry, NamesInEveryScriptMatchByTheirUpperCase) {
    platform_testing::TempMachine machine;
    HKEY key = createKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Names");
    struct Case {
        const char16_t* created;
        const char16_t* asked;
        bool same;
    } cases[] = {
        {u"Micha\u0142", u"MICHA\u0141", true},   // Latin Extended-A, odd upper code point
        {u"Micha\u0142", u"Micha\u0143", false},  // N with acute is another letter
        {u"\u00ff", u"\u0178", true},             // y diaeresis upper-cases outside Latin-1
        {u"\u03c9mega", u"\u03a9MEGA", true},     // Greek
        {u"\u0436\u0451", u"\u0416\u0401", true}, // Cyrillic
        {u"\u0561", u"\u0531", true},             // Armenian
        {u"\uff41", u"\uff21", true},             // full-width letters
        {u"Stra\u00dfe", u"STRASSE", false},      // sharp s has no one-unit upper case
        {u"\U0001F600", u"\U0001F601", false},    // surrogate pairs compare as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToUtf8(c.created) + " / " + platform::ToUtf8(c.asked));
        HKEY sub = createKey(key, c.created);
        ASSERT_EQ(setValue(key, c.created, REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
        HKEY opened = nullptr;
        EXPECT_EQ(RegOpenKeyExW(key, c.asked, 0, KEY_READ, &opened) == ERROR_SUCCESS, c.same);
        // The same through a whole path, with doubled and trailing separators.
        HKEY viaPath = nullptr;
        const std::u16string path = std::u16string(u"software\\NAMES\\\\") + c.asked + u"\\";
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &viaPath) == ERROR_SUCCESS,
                  c.same);
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExW(key, c.asked, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS, c.same);
        for (HKEY k : {sub, opened, viaPath})
            if (k)
                RegCloseKey(k);
        ASSERT_EQ(RegDeleteKeyW(key, c.created), ERROR_SUCCESS);
        ASSERT_EQ(RegDeleteValueW(key, c.created), ERROR_SUCCESS);
    }
    RegCloseKey(key);
}

// Paths are folded in one pass when they are plain: every spelling with
// empty names or another case must still name the same key.
TEST(Registry, EmptyNamesInAPathNameNothing) {
    platform_testing::TempMachine machine;
    HKEY made = createKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Spelled\\Path");
    ASSERT_EQ(setValue(made, u"v", REG_DWORD, {7, 0, 0, 0}), ERROR_SUCCESS);
    RegCloseKey(made);
    for (const char16_t* path :
         {u"software\\spelled\\path", u"SOFTWARE\\\\Spelled\\Path", u"SOFTWARE\\Spelled\\\\\\Path",
          u"SOFTWARE\\Spelled\\Path\\", u"SOFTWARE\\Spelled\\Path\\\\", u"SOFTWARE\\\\sPELLED\\\\path\\"}) {
        SCOPED_TRACE(platform::ToUtf8(path));
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key), ERROR_SUCCESS);
        EXPECT_EQ(readValue(key, u"v"), (Bytes{7, 0, 0, 0}));
        RegCloseKey(key);
    }
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\Spelled", 0, KEY_READ, &key),
              ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Spelled\\Path\\x", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

TEST(Registry, SubkeysAreOrderedByTheirUpperCaseNames) {
    platform_testing::TempMachine machine;
    HKEY key = createKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Order");
    // '_' sorts after the upper-case letters and before the lower-case ones.
    for (const char16_t* name : {u"a_b", u"AB", u"\u0142a", u"Lz", u"a"})
        RegCloseKey(createKey(key, name));
    EXPECT_EQ(subkeyNames(key), (std::vector<std::u16string>{u"a", u"AB", u"a_b", u"Lz", u"\u0142a"}));
    RegCloseKey(key);
}

TEST(Registry, DeleteKeyRefusesSubkeysAndDeleteTreeTakesAll) {
    platform_testing::TempMachine machine;
    HKEY parent = createKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zeruv\\Parent");
    HKEY child = createKey(parent, u"Child\\Grandchild");
    ASSERT_EQ(setValue(child, u"v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zeruv\\Parent"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(parent, u"Child"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(readValue(child, u"v"), (Bytes{1, 0, 0, 0})); // nothing went
    EXPECT_EQ(RegDeleteKeyW(parent, u"Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u""), ERROR_ACCESS_DENIED);

    EXPECT_EQ(RegDeleteKeyW(parent, u"child\\GRANDCHILD"), ERROR_SUCCESS);
    // The handle outlives its key and says so.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(child, u"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(setValue(child, u"v", REG_DWORD, {2, 0, 0, 0}), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);

    // Without a subkey RegDeleteTree empties the key and keeps it.
    RegCloseKey(createKey(parent, u"A\\B\\C"));
    ASSERT_EQ(setValue(parent, u"kept?", REG_SZ, {}), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeW(parent, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(subkeyNames(parent).empty());
    EXPECT_TRUE(valueNames(parent).empty());

    RegCloseKey(createKey(parent, u"A\\B\\C"));
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Zeruv"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Zeruv"), ERROR_FILE_NOT_FOUND);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Zeruv\\Parent\\A", 0, KEY_READ, &gone),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(setValue(parent, u"x", REG_DWORD, {0, 0, 0, 0}), ERROR_KEY_DELETED);
    // A key made again under the same name is another key.
    RegCloseKey(createKey(HKEY_LOCAL_MACHINE, u"Software\\Zeruv\\Parent"));
    EXPECT_EQ(setValue(parent, u"x", REG_DWORD, {0, 0, 0, 0}), ERROR_KEY_DELETED);
    RegCloseKey(parent);
}

TEST(Registry, AccessRightsOfAHandle) {
    platform_testing::TempMachine machine;
    RegCloseKey(createKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zeruv\\Existing"));
    HKEY read = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zeruv", 0, KEY_READ, &read), ERROR_SUCCESS);
    EXPECT_EQ(setValue(read, u"v", REG_DWORD, {1, 0, 0, 0}), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(read, u"v"), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExW(read, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExW(read, u"Existing", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(sub);
    EXPECT_EQ(subkeyNames(read), (std::vector<std::u16string>{u"Existing"}));

    HKEY write = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zeruv", 0, KEY_WRITE, &write), ERROR_SUCCESS);
    EXPECT_EQ(setValue(write, u"v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(write, u"v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegQueryValueExW(read, u"v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(read);
    RegCloseKey(write);
}

TEST(Registry, BadHandlesAndArguments) {
    platform_testing::TempMachine machine;
    HKEY key = createKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zeruv");
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(setValue(key, u"v", REG_DWORD, {1, 0, 0, 0}), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExW(nullptr, u"x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);

    HKEY open = createKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zeruv");
    ASSERT_EQ(setValue(open, u"v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    BYTE data[4];
    DWORD size = 4, reserved = 0, chars = 4;
    WCHAR name[4];
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"x", 0, nullptr, 0, KEY_READ, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(open, u"v", nullptr, nullptr, data, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(open, u"v", &reserved, nullptr, data, &size), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExW(open, u"v", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegEnumValueW(open, 0, nullptr, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegEnumKeyExW(open, 0, name, nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteKeyW(open, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegQueryValueExW(open, u"missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(open, u"missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegEnumKeyExW(open, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    // Nothing changed by the refused calls.
    EXPECT_EQ(readValue(open, u"v"), (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(RegDeleteValueW(open, u"V"), ERROR_SUCCESS);
    EXPECT_TRUE(valueNames(open).empty());
    RegCloseKey(open);
}

TEST(Registry, PredefinedKeysMapIntoTheHives) {
    platform_testing::TempMachine machine;
    // Nothing written yet: reading the current user's keys is simply empty.
    HKEY user = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &user), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, KEY_READ, &user), ERROR_SUCCESS);
    EXPECT_TRUE(subkeyNames(user).empty());

    HKEY written = createKey(HKEY_CURRENT_USER, u"Software\\Zeruv");
    ASSERT_EQ(setValue(written, u"v", REG_DWORD, {7, 0, 0, 0}), ERROR_SUCCESS);
    EXPECT_EQ(subkeyNames(user), (std::vector<std::u16string>{u"Software"}));
    std::u16string path = platform::CurrentUserSid() + u"\\Software\\Zeruv";
    HKEY viaUsers = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_USERS, path.c_str(), 0, KEY_READ, &viaUsers), ERROR_SUCCESS);
    EXPECT_EQ(readValue(viaUsers, u"v"), (Bytes{7, 0, 0, 0}));

    HKEY cls = createKey(HKEY_CLASSES_ROOT, u".zrv");
    HKEY viaMachine = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Classes\\.ZRV", 0, KEY_READ, &viaMachine),
              ERROR_SUCCESS);

    // Another user has another HKEY_CURRENT_USER.
    auto settings = platform::GetMachineSettings();
    std::u16string firstSid = platform::CurrentUserSid();
    settings.userName = u"Other";
    ASSERT_TRUE(platform::SetMachineSettings(settings));
    EXPECT_NE(platform::CurrentUserSid(), firstSid);
    HKEY other = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zeruv", 0, KEY_READ, &other),
              ERROR_FILE_NOT_FOUND);
    for (HKEY k : {user, written, viaUsers, cls, viaMachine})
        RegCloseKey(k);
}

TEST(Registry, KeysSurviveAReopenOfTheMachine) {
    platform_testing::TempMachine machine;
    HKEY key = createKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zeruv");
    ASSERT_EQ(setValue(key, u"v", REG_SZ, wideBytes(u"kept", false)), ERROR_SUCCESS);
    platform::SetMachineRoot(machine.root()); // drops the database and the open keys
    EXPECT_EQ(setValue(key, u"v", REG_SZ, {}), ERROR_INVALID_HANDLE);
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zeruv", 0, KEY_READ, &again), ERROR_SUCCESS);
    EXPECT_EQ(readValue(again, u"v"), wideBytes(u"kept", false));
    RegCloseKey(again);
}

} // namespace
