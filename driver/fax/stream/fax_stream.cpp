#include "stream/fax_stream.h"

#include "msghead/msghead.h"
#include "platform/win_errors.h"
#include "trace/driver_trace.h"

namespace {

bool Write(const FaxByteSink& sink, std::span<const std::uint8_t> bytes) { return sink(bytes); }

bool WriteHead(const FaxByteSink& sink, std::uint32_t kind, std::uint32_t length) {
    std::vector<std::uint8_t> head;
    WriteMsgHead(head, MakeMsgHead(kMsgCmdFaxJob, kind, length));
    return Write(sink, head);
}

} // namespace

std::span<const std::uint8_t> FaxSettingsRecord(const FAXDEVDATA& dev) {
    std::size_t count = std::min<std::size_t>(dev.FaxSettings[1], kMaxFaxNumbers);
    return std::span<const std::uint8_t>(dev.FaxSettings.data(), 2 + kFaxNumberSize * count);
}

BOOL CmdSendFaxMark(const FaxByteSink& sink) {
    const auto* mark = reinterpret_cast<const std::uint8_t*>(kFaxMark);
    if (!sink || !Write(sink, std::span<const std::uint8_t>(mark, 4))) {
        QV_TRACE(0, "! CmdSendFaxMask: EngWritePrinter return FALSE. Last error = %d", static_cast<int>(GetLastError()));
        return FALSE;
    }
    return TRUE;
}

BOOL CmdSendFaxSettings(const FaxByteSink& sink, std::span<const std::uint8_t> settings) {
    if (!sink || settings.size() < 2) {
        QV_TRACE(0, "hPrinter or pFaxSettings is NULL");
        return FALSE;
    }
    std::size_t count = settings[1];
    if (count == 0) {
        QV_TRACE(0, "pFaxSettings->PhoneNumberCount is 0");
        return FALSE;
    }
    std::size_t length = 2 + kFaxNumberSize * count;
    if (count > kMaxFaxNumbers || settings.size() < length) {
        QV_TRACE(0, "hPrinter or pFaxSettings is NULL");
        return FALSE;
    }
    if (!WriteHead(sink, kMsgKindFaxSettings, static_cast<std::uint32_t>(length)) ||
        !Write(sink, settings.first(length))) {
        QV_TRACE(0, "! CmdSendFaxSettings: EngWritePrinter return FALSE. Last error = %d",
                 static_cast<int>(GetLastError()));
        return FALSE;
    }
    QV_TRACE(0, "SendFaxSettings: res: %d  phoneNum: %d", settings[0], static_cast<int>(count));
    return TRUE;
}

BOOL CmdSendFaxTiffData(const FaxByteSink& sink, const FaxTiffData* tiffData) {
    if (!sink || tiffData == nullptr) {
        QV_TRACE(0, "hPrinter or pFaxTiffData is NULL");
        return FALSE;
    }
    if (tiffData->pTiffData.empty() || tiffData->pTiffData.size() != tiffData->size) {
        QV_TRACE(0, "pFaxTiffData->pTiffData is NULL");
        return FALSE;
    }
    if (!WriteHead(sink, kMsgKindFaxTiff, tiffData->size) || !Write(sink, tiffData->pTiffData)) {
        QV_TRACE(0, "! CmdSendFaxTiffData: EngWritePrinter return FALSE. Last error = %d",
                 static_cast<int>(GetLastError()));
        return FALSE;
    }
    return TRUE;
}

BOOL SendFaxJob(const FaxByteSink& sink, std::span<const std::uint8_t> settings, const FaxTiffData* tiffData) {
    if (!CmdSendFaxMark(sink)) {
        QV_TRACE(0, "! SendFaxJob() : CmdSendFaxMark return false.");
        return FALSE;
    }
    if (!CmdSendFaxSettings(sink, settings)) {
        QV_TRACE(0, "! SendFaxJob() : CmdSendFaxSettings return false.");
        return FALSE;
    }
    if (!CmdSendFaxTiffData(sink, tiffData)) {
        QV_TRACE(0, "! SendFaxJob() : CmdSendFaxTiffData return false.");
        return FALSE;
    }
    return TRUE;
}
