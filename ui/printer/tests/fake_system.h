// A stand-in for the spooler and the resource libraries behind the model's
// system calls: printer data in a map, libraries as files with string tables.
// One at a time; it puts the default calls and a fresh process state back
// when it ends.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/win_types.h"

struct FakeSystem {
    struct StoredValue {
        DWORD type;
        std::vector<BYTE> data;
    };
    std::map<std::u16string, StoredValue> printerData;
    // Library file path -> its strings.
    std::map<std::u16string, std::map<UINT, std::u16string>> libraries;
    std::u16string pluginPath = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\7306ui.dll";
    std::u16string programPath = u"C:\\Program Files\\App\\WinWord.EXE";
    std::vector<BYTE> printerInfo2; // empty: GetPrinter fails
    int loadedLibraries = 0;        // loaded and not yet freed

    FakeSystem();
    ~FakeSystem();
    FakeSystem(const FakeSystem&) = delete;
    FakeSystem& operator=(const FakeSystem&) = delete;

    // A library in the plug-in folder holding the given strings.
    void AddLibrary(const std::u16string& fileName, std::map<UINT, std::u16string> strings);
};
