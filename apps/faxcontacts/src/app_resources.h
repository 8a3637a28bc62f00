// The resource module of FaxContacts: the language library once one is
// loaded, else the program's own resources.
#pragma once

#include <string>

#include "platform/win_types.h"

HMODULE GetFaxResourceModule();
// Null goes back to the program's own resources.
void SetFaxResourceModule(HMODULE module);
// A string of the resource module; empty when the id is not there.
std::u16string LoadFaxString(UINT id);
