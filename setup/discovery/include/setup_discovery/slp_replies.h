// Readers of the SLP attribute replies: values are looked for as ASCII text
// anywhere in the received bytes (zero bytes included), each bounded by
// what was received and by 31 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Replies shorter than these carry no device and are passed over.
constexpr std::size_t kSlpMinimumReplyIPv4 = 100;
constexpr std::size_t kSlpMinimumReplyIPv6 = 70;
// A value ends within this many bytes after its key, so it has at most 31
// characters.
constexpr std::size_t kSlpValueWindow = 32;

// The value after the first occurrence of `key`, up to `end` within the
// next 32 received bytes; empty when the key is missing, the end doesn't
// follow in time or the value holds a zero byte.
std::string GetSlpValue(std::span<const std::uint8_t> datagram, std::string_view key, char end);

// The address after `key` ("x-ip-addr=") when it is a dotted IPv4 address;
// empty otherwise.
std::string GetSlpIpAddress(std::span<const std::uint8_t> datagram, std::string_view key);

struct SlpDevice {
    std::string model;       // "MDL:" value, ANSI bytes as received
    std::string printerName; // "(printer-name=" value; empty when it can't stand for the address
    std::string address;     // "x-ip-addr=" value (IPv6 search only)
};

// A device from a reply of at least `minimumBytes`: the model present and,
// when `wantAddress`, a usable dotted IPv4 address. Its printer name is
// kept when it can stand for the printer's address (a host name of up to 31
// characters or a dotted address); any other name, or none, is left empty,
// and the printer is listed by its address. The model is not yet compared.
std::optional<SlpDevice> ReadSlpDevice(std::span<const std::uint8_t> datagram, std::size_t minimumBytes,
                                       bool wantAddress);
