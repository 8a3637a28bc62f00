#include "setup_discovery/network_search.h"
#include "setup_discovery/ping_address.h"

namespace {

// Each ping starts Windows Sockets itself; a start-up failure counts as no answer.
bool PingWithOwnStartup(std::u16string_view address) {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return false;
    const bool answered = PingAddress(address, data);
    WSACleanup();
    return answered;
}

} // namespace

void SearchNetworkPrinters(std::u16string_view chosenModel, std::vector<NetPrinterRecord>& records) {
    SearchNetworkPrinters(chosenModel, records, PingWithOwnStartup);
}
