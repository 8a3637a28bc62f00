#include "setup_discovery/net_printer_record.h"

#include "platform/format.h"

NetPrinterRecord MakeNetPrinterRecord(std::u16string_view queueName, std::u16string_view address,
                                      std::u16string_view printerName) {
    NetPrinterRecord record{};
    platform::CopyTruncated(queueName, record.queueName, kNetRecordChars);
    platform::CopyTruncated(address, record.address, kNetRecordChars);
    platform::CopyTruncated(printerName, record.printerName, kNetRecordChars);
    return record;
}
