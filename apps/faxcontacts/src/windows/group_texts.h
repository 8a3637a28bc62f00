// What the windows show of an entry's groups, and the select-all header
// that the check-box lists of the group dialogs share.
#pragma once

#include <string>
#include <vector>

#include "phone_book/phone_book.h"

class ReportList;

bool IsGroupMember(const Tag_GroupInfo& group, int number);
// The names of the groups whose member slots hold `number`, in model order.
std::vector<std::u16string> GroupNamesOf(int number);
// The names joined by "\", or the ungrouped name when there is none.
std::u16string GroupsText(const std::vector<std::u16string>& names);

// Sets the memberships of `number` by the check boxes of a list of groups
// (names in column 2): joins the checked groups, leaves the others; the
// groups text of those it is in now.
std::u16string ApplyCheckedGroups(ReportList& list, int number, int& showOnce);

// A click on the first column's header: every row's check box (the first
// `limit` rows) takes the opposite of row 0's state. Nothing without rows.
void ToggleAllChecks(ReportList& list, int limit);
