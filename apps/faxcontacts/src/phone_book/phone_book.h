// The phone book held while FaxContacts runs: the device's speed-dial
// entries and groups. It starts empty, is filled from the device and is
// never stored on the PC. Only the user-interface thread touches it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

inline constexpr int kMaxSpeedDials = 200;
inline constexpr int kMaxGroups = 10;
inline constexpr int kMaxGroupMembers = 99;
inline constexpr std::size_t kPhoneTextBytes = 32; // name and fax, without the terminator

struct Tag_PhoneInfo {
    std::int32_t number = 0;   // 1 to 200, unique
    char name[kPhoneTextBytes + 1] = {};
    char fax[kPhoneTextBytes + 1] = {};
    std::uint8_t reserved[42] = {};
};

struct Tag_GroupInfo {
    std::uint8_t id = 0;       // 1 to 10, unique
    char name[kPhoneTextBytes + 1] = {};
    std::uint8_t memberCount = 0;
    std::uint8_t members[kMaxGroupMembers] = {}; // speed dials; 0 marks a free slot
};

extern std::vector<Tag_PhoneInfo> g_arrPhoneInfo;
extern std::vector<Tag_GroupInfo> g_arrGroupInfo;

// Both arrays emptied, as at program start.
void ResetPhoneBook();

// Cuts a text to 32 characters and stores it in ANSI within the 32 bytes
// of a field, dropping whole characters from the end until it fits.
void StorePhoneText(char (&field)[kPhoneTextBytes + 1], std::u16string_view text);
std::u16string PhoneText(const char (&field)[kPhoneTextBytes + 1]);

// The name that stands for "no group" (string 110); no group carries it.
std::u16string UngroupedName();

int FindFreeSpeedDial();
void AddPhoneEntry(int number, std::u16string_view name, std::u16string_view fax, std::u16string_view groupName);
void StorePhoneEntry(const Tag_PhoneInfo& record, int searchCount);
void DeletePhoneEntry(int number, std::u16string_view name, std::u16string_view fax);
void RemoveFromAllGroups(int number);
// 1 when done or nothing was to be done, 0 when the group is full. The
// full-group message shows only while `showOnce` is set, and clears it.
int SetGroupMembership(std::u16string_view groupName, int number, int add, int& showOnce);

int FindFreeGroupId();
// `groupFilter`: the main window's group filter list, kept in step when given.
int AddGroup(std::u16string_view groupName, HWND groupFilter = nullptr);
void DeleteGroup(std::u16string_view groupName, HWND groupFilter = nullptr);
void RenameGroup(std::u16string_view oldName, std::u16string_view newName);
int FindGroupIndex(std::u16string_view groupName);
int FindGroupId(std::u16string_view groupName);
int GroupExists(std::u16string_view groupName);
