// The property collection the XPS document writer hands to
// MxdcGetPDEVAdjustment: named, typed values of 32 bytes each.
#pragma once

#include "platform/win_types.h"

enum EPrintPropertyType {
    kPropertyTypeString = 1,
    kPropertyTypeInt32 = 2,
    kPropertyTypeInt64 = 3,
    kPropertyTypeByte = 4,
    kPropertyTypeTime = 5,
    kPropertyTypeDevMode = 6,
    kPropertyTypeSD = 7,
    kPropertyTypeNotificationReply = 8,
    kPropertyTypeNotificationOptions = 9,
    kPropertyTypeBuffer = 10,
};

struct PrintPropertyValue {
    EPrintPropertyType ePropertyType;
    union {
        BYTE propertyByte;
        LPWSTR propertyString;
        LONG propertyInt32;
        LONGLONG propertyInt64;
        struct {
            DWORD cbBuf;
            LPVOID pBuf;
        } propertyBlob;
    } value;
};

struct PrintNamedProperty {
    LPWSTR propertyName;
    PrintPropertyValue propertyValue;
};
static_assert(sizeof(PrintNamedProperty) == 32);

struct PrintPropertiesCollection {
    ULONG numberOfProperties;
    PrintNamedProperty* propertiesCollection;
};
