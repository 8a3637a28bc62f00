// The fax job stream written to the spooler at the end of a fax document:
//
//   "@FAX"
//   MsgHead  command 2, kind 1, length 2 + 32 N
//   FaxSettings: resolution index, N, N numbers of 32 bytes
//   MsgHead  command 2, kind 2, length = TIFF file size
//   the TIFF file
//
// A TIFF file above 12 MB is not sent; the oversize is kept for escape 101.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fax_job.h"
#include "fax_job_control.h"

inline constexpr std::uint64_t kFaxTiffLimit = 12 * 1024 * 1024; // 12,582,912 bytes

struct FaxTiffData {
    std::uint32_t size = 0;
    std::vector<std::uint8_t> pTiffData;
};

// The settings record as sent: 2 + 32 N bytes of FaxSettings.
std::span<const std::uint8_t> FaxSettingsRecord(const FAXDEVDATA& dev);

BOOL CmdSendFaxMark(const FaxByteSink& sink);
BOOL CmdSendFaxSettings(const FaxByteSink& sink, std::span<const std::uint8_t> settings);
BOOL CmdSendFaxTiffData(const FaxByteSink& sink, const FaxTiffData* tiffData);
BOOL SendFaxJob(const FaxByteSink& sink, std::span<const std::uint8_t> settings, const FaxTiffData* tiffData);

// Reads the TIFF file (at most 12 MB) into memory; deletes it unless the trace is on.
BOOL MakeTiffDataParam(const std::string& path, FaxTiffData& tiffData);

// The end of a fax document (the fax QvEndDoc after the last sheet): closes
// the TIFF file and, within the size limit, writes the job; then releases the
// library and removes the job's files. TRUE when no page was converted or
// the job was sent.
BOOL StartFaxJob(FaxPdev& pdev, const FaxByteSink& sink);
// An aborted document: closes the TIFF file and removes the job's files,
// trace or not, without writing anything.
void DiscardFaxJob(FaxPdev& pdev);
