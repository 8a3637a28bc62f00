// The document events GDI sends to a print queue's printer interface library
// (its exported DrvDocumentEvent) while an application prints.
#pragma once

#include "platform/win_types.h"
#include "platform/printer_interface.h"
#include "platform/records.h"

// The event numbers and answers are the interface library's own
// (printer_interface.h); GDI names two of them by their later names.
#ifndef DOCUMENTEVENT_STARTDOCPRE
#define DOCUMENTEVENT_STARTDOCPRE DOCUMENTEVENT_STARTDOC
#endif
#ifndef DOCUMENTEVENT_ENDDOCPRE
#define DOCUMENTEVENT_ENDDOCPRE DOCUMENTEVENT_ENDDOC
#endif

// Input of DOCUMENTEVENT_CREATEDCPRE; its output is a DEVMODEW* the library
// may point at a device mode of its own for the new DC.
struct DOCEVENT_CREATEDCPRE {
    LPWSTR pszDriver;
    LPWSTR pszDevice;
    DEVMODEW* pdm;
    BOOL bIC;
};

// Input of DOCUMENTEVENT_ESCAPE.
struct DOCEVENT_ESCAPE {
    int iEscape;
    int cjInput;
    PVOID pvInData;
};

// Output of DOCUMENTEVENT_QUERYFILTER: the events the library wants.
struct DOCEVENT_FILTER {
    UINT cbSize;
    UINT cElementsAllocated;
    UINT cElementsNeeded;
    UINT cElementsReturned;
    DWORD aDocEventCall[1];
};
