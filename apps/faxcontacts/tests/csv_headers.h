// The CSV export's header line (string 155) of each language the package
// ships, read from the texts table the resource scripts are made from.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text.h"

namespace contacts_test {

// In the order of the table's languages, without the line end.
inline std::vector<std::u16string> CsvHeadersOfEveryLanguage() {
    std::ifstream table(std::filesystem::path(FAXCONTACTS_FIXTURES) / ".." / ".." / "resources" /
                        "faxcontacts_texts.tsv");
    std::vector<std::u16string> headers;
    std::string line;
    while (std::getline(table, line)) {
        if (!line.starts_with("IDS_CSV_HEADER\t"))
            continue;
        for (std::size_t at = line.find('\t'); at != std::string::npos;) {
            std::size_t next = line.find('\t', at + 1);
            std::string header = line.substr(at + 1, next == std::string::npos ? next : next - at - 1);
            headers.push_back(platform::ToUtf16(header.substr(0, header.find("\\r\\n"))));
            at = next;
        }
    }
    return headers;
}

} // namespace contacts_test
