// Whether a device's answer names the configured model. Device texts are
// bytes in the ANSI code page; the configured model text is wide.
#pragma once

#include <string_view>

// SLP: the "MDL:" value equals the model text exactly (case-sensitive);
// an empty value never matches.
bool SlpModelMatches(std::string_view deviceModel, std::u16string_view configuredModel);
// SNMP: the sysName tail or sysDescr value contains the model text.
bool SnmpTextNamesModel(std::string_view deviceText, std::u16string_view configuredModel);
