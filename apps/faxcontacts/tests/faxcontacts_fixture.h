// A machine for FaxContacts: the driver files folder, the language value,
// the user's fax work folder, and the program's state reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app_resources.h"
#include "faxcontacts_globals.h"
#include "language.h"
#include "phone_book/phone_book.h"
#include "platform/debug_log.h"
#include "platform/machine_settings.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/win_errors.h"
#include "platform/text.h"
#include "platform_testing/shipped_languages.h"
#include "platform_testing/temp_machine.h"

namespace contacts_test {

inline const std::u16string kDriverFiles = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
inline const std::u16string kWorkFolder = u"C:\\Users\\User\\AppData\\Roaming\\DUREVE\\Fax\\";

inline std::vector<std::uint8_t> ReadHostFile(const std::u16string& windowsPath) {
    std::ifstream in(platform::HostPath(windowsPath), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline bool HostFileExists(const std::u16string& windowsPath) {
    return std::filesystem::exists(platform::HostPath(windowsPath));
}

inline void PutHostFile(const std::u16string& windowsPath, const std::vector<std::uint8_t>& bytes) {
    auto host = platform::HostPath(windowsPath);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// The installer's "Language" value, stored without a terminator.
inline void SetLanguageValue(const std::u16string& word) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\CORVANE HALVEST trivex 7306MF Series", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(word.data()),
                             static_cast<DWORD>(word.size() * sizeof(char16_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// A built language library ("FaxContacts<code>.dll"), placed into the
// driver files folder under `asName`.
inline void PlaceLanguageLibrary(const std::u16string& library, const std::u16string& asName) {
    auto target = platform::HostPath(kDriverFiles + asName);
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(platform_testing::BuildBinDir() / "faxcontacts" / platform::ToUtf8(library), target,
                               std::filesystem::copy_options::overwrite_existing);
}

// The program in a shipped language as a machine of it has it: the
// language's built library in the driver files folder, its word stored, the
// library loaded as the program loads it and made the resource module (null
// when it did not load). The caller frees it.
inline HMODULE UseLanguage(const platform_testing::ShippedLanguage& language) {
    const std::u16string name = u"FaxContacts" + platform::ToUtf16(language.code) + u".dll";
    PlaceLanguageLibrary(name, name);
    SetLanguageValue(language.word);
    HMODULE library = nullptr;
    if (LoadLanguageLibrary(library) != 1)
        return nullptr;
    SetFaxResourceModule(library);
    return library;
}

// The built English language library, placed into the driver files folder.
inline void PlaceEnglishLibrary(const std::u16string& asName = u"FaxContactsenus.dll") {
    PlaceLanguageLibrary(u"FaxContactsenus.dll", asName);
}

inline bool DebugLogHas(const std::string& part) { return platform::ReadDebugLog().find(part) != std::string::npos; }

class ContactsTest : public testing::Test {
protected:
    ContactsTest() {
        ResetFaxContactsGlobals();
        ResetPhoneBook();
        SetFaxResourceModule(nullptr);
    }
    ~ContactsTest() override {
        ResetFaxContactsGlobals();
        ResetPhoneBook();
        SetFaxResourceModule(nullptr);
    }

    // The machine's ANSI code page, as a Windows of another language has it.
    static void UseCodePage(UINT codePage) {
        auto settings = platform::GetMachineSettings();
        settings.ansiCodePage = codePage;
        ASSERT_TRUE(platform::SetMachineSettings(settings));
    }

    platform_testing::TempMachine machine_;
};

} // namespace contacts_test
