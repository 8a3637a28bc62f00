// Device modes between callers whose public or private sizes differ. Every
// record is a caller's buffer: its dmSize + dmDriverExtra must lie inside it,
// and nothing is read or written outside it.
#pragma once

#include "devmode/record_fields.h"
#include "platform/win_types.h"

// Specification version: 0 for no record; by dmSize: 192 gives 0x320, 216
// 0x400, 224 0x401; any other size gives dmSpecVersion.
WORD GetDevmodeVersion(devmode::ConstBytes dm);

// Copies the common public bytes and, when the private sizes agree, the
// private bytes (else the target's private part is zeroed); the target keeps
// its versions and sizes. Returns the bytes copied, 0 on failure.
DWORD ConvertDevmode(devmode::Bytes target, devmode::ConstBytes source);

// The working device mode into `out`, whole and in the current form
// whatever form the caller's own device mode had, as a driver's conversion
// hands it back: an application that gave an older or smaller record gets
// every setting the user made. Its width and length are named in dmFields
// for an own size alone (MarkPaperSizeFields). FALSE when `out` cannot hold
// it.
BOOL CopyDevmodeOut(devmode::ConstBytes working, devmode::Bytes out);

// Our working device mode is always of our own format: 220 public bytes, a
// 4,844-byte private part and our versions, whatever came in.
void StampOwnFormat(devmode::Bytes dm);
