// Cutting the device's byte stream into frames, whatever the chunking.
#include <gtest/gtest.h>

#include <optional>

#include "device/device_frames.h"
#include "device_test_bytes.h"
#include "msghead.h"

namespace {

using namespace device_test;

Bytes Frame(std::uint32_t command, std::uint32_t kind, Bytes payload,
            std::optional<std::uint32_t> length = std::nullopt) {
    Bytes out;
    WriteMsgHead(out, MakeMsgHead(command, kind, length.value_or(static_cast<std::uint32_t>(payload.size()))));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

struct Result {
    std::vector<Bytes> frames;
    bool wantsMore = false;
    std::size_t leftover = 0;
    std::size_t skipped = 0;
};

Result Feed(const std::vector<Bytes>& chunks) {
    FrameAssembler assembler;
    Result r;
    for (const Bytes& c : chunks)
        r.wantsMore = assembler.Add(c, [&](std::span<const std::uint8_t> f) { r.frames.emplace_back(f.begin(), f.end()); });
    r.leftover = assembler.LeftoverSize();
    r.skipped = assembler.SkippedBytes();
    return r;
}

std::vector<Bytes> Split(const Bytes& stream, std::size_t step) {
    std::vector<Bytes> chunks;
    for (std::size_t at = 0; at < stream.size(); at += step)
        chunks.emplace_back(stream.begin() + static_cast<long>(at),
                            stream.begin() + static_cast<long>(std::min(stream.size(), at + step)));
    return chunks;
}

const Bytes kSpeed = Frame(15, 1, {1, 0, 9, 9, 9});
const Bytes kGroups = Frame(15, 2, {2, 0});

TEST(FrameAssembly, ChunkingNeverChangesTheFrames) {
    const Bytes stream = Cat({kSpeed, kGroups});
    EXPECT_EQ(Feed({stream}).frames, (std::vector<Bytes>{kSpeed, kGroups}));
    EXPECT_EQ(Feed(Split(stream, 1)).frames, (std::vector<Bytes>{kSpeed, kGroups}));
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        const Result r = Feed({Bytes(stream.begin(), stream.begin() + static_cast<long>(cut)),
                               Bytes(stream.begin() + static_cast<long>(cut), stream.end())});
        EXPECT_EQ(r.frames, (std::vector<Bytes>{kSpeed, kGroups})) << "cut at " << cut;
        EXPECT_EQ(r.leftover, 0u) << "cut at " << cut;
        EXPECT_FALSE(r.wantsMore) << "cut at " << cut;
    }
}

TEST(FrameAssembly, FramesComeOutOnlyWhenComplete) {
    // A frame split over two chunks gives nothing after the first.
    const Result first = Feed({Bytes(kSpeed.begin(), kSpeed.end() - 1)});
    EXPECT_TRUE(first.frames.empty());
    EXPECT_TRUE(first.wantsMore);
    EXPECT_EQ(first.leftover, kSpeed.size() - 1);

    const Result twenty = Feed({Bytes(kSpeed.begin(), kSpeed.begin() + 20)});
    EXPECT_TRUE(twenty.frames.empty());
    EXPECT_EQ(twenty.leftover, 20u);
    EXPECT_TRUE(twenty.wantsMore);
}

TEST(FrameAssembly, BadHeadersAreSkippedUpToTheNextFrame) {
    const Bytes huge = Frame(15, 1, {}, 0xFFFFFFFFu);
    const Bytes overCap = Frame(15, 1, {}, static_cast<std::uint32_t>(kMaxDeviceFramePayload + 1));
    Bytes wrongMagic = kSpeed;
    wrongMagic[0] = 'X';
    struct Case {
        const char* what;
        Bytes stream;
        std::size_t skipped;
    };
    const Case cases[] = {
        {"length 0xFFFFFFFF", Cat({huge, kGroups}), 32},
        {"length one past the cap", Cat({overCap, kGroups}), 32},
        {"wrong magic", Cat({wrongMagic, kGroups}), kSpeed.size()},
        {"noise before a frame", Cat({Bytes(40, 0x55), kGroups}), 40},
        {"mark before a frame", Cat({{'@', 'F', 'A', 'X'}, kGroups}), 0},
    };
    for (const Case& c : cases) {
        for (std::size_t step : {c.stream.size(), std::size_t{1}, std::size_t{7}}) {
            const Result r = Feed(Split(c.stream, step));
            EXPECT_EQ(r.frames, std::vector<Bytes>{kGroups}) << c.what << ", chunks of " << step;
            EXPECT_EQ(r.skipped, c.skipped) << c.what << ", chunks of " << step;
            EXPECT_EQ(r.leftover, 0u) << c.what << ", chunks of " << step;
        }
    }
}

TEST(FrameAssembly, LengthAtTheCapWaitsAndClearDropsIt) {
    FrameAssembler assembler;
    int frames = 0;
    const Bytes header = Frame(15, 1, {}, static_cast<std::uint32_t>(kMaxDeviceFramePayload));
    EXPECT_TRUE(assembler.Add(header, [&](auto) { ++frames; }));
    EXPECT_TRUE(assembler.Add(Bytes(kMaxDeviceFramePayload - 1, 0), [&](auto) { ++frames; }));
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(assembler.LeftoverSize(), 32 + kMaxDeviceFramePayload - 1);
    assembler.Clear();
    EXPECT_EQ(assembler.LeftoverSize(), 0u);
    EXPECT_FALSE(assembler.Add(kGroups, [&](auto) { ++frames; }));
    EXPECT_EQ(frames, 1);
}

} // namespace
