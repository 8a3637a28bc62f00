// The command line FaxProps starts FaxContacts with:
//   <driver directory>\3\FaxContacts.exe -<printer> -<resolution> -<paper> -<job id> -<address>
// Nothing in it is quoted; each field follows a blank and a hyphen.
#pragma once

#include <string>
#include <string_view>

struct FaxContactsArgs {
    std::u16string printerName;
    int faxResolution = 1;
    int faxPaper = 0;
    std::u16string jobId;
    std::u16string deviceAddress;
    int linkType = 2; // USB only for the address "USB"
};

// Splits a whole command line. The last four fields never contain " -", so
// with all five present they are taken from the right and the printer name
// keeps any " -" of its own; a shorter line is read from the left and the
// missing fields keep their defaults.
FaxContactsArgs ParseFaxContactsCommandLine(std::u16string_view line);

// A field read as the C library reads a decimal number: leading blanks
// skipped, an optional sign, digits up to the first other character; 0 when
// nothing is read.
int ReadDecimalField(std::u16string_view field);

// Stores the fields in the process-wide values.
void ApplyFaxContactsArgs(const FaxContactsArgs& args);

// The job number of the hand-over files: the job id text read as above.
int FaxJobNumber();
