// What the network search reads from the installer's configuration for the
// chosen model. Every reader gives an empty text when no configuration is
// loaded or nothing is selected.
#pragma once

#include <string>
#include <string_view>

// Longest per-model platform type taken from the configuration.
constexpr std::size_t kPlatformTypeChars = 129;
// Longest model text a device's answer is compared with.
constexpr std::size_t kModelTextChars = 259;

// The network platform type: the per-model "NetPrinter" entry when it is
// not empty (cut to 129 characters), else "Nettype". "1" selects SNMP and
// the standard TCP/IP ports.
std::u16string ReadPlatformType(std::u16string_view chosenModel);
bool IsSnmpPlatform(std::u16string_view platformType);
// The model text a device must announce ("NETMDL/MDL" of the model).
std::u16string ReadNetModelText(std::u16string_view chosenModel);
// The driver model name that found devices' queue names are built on.
std::u16string ReadQueueBaseName(std::u16string_view searchKey);
