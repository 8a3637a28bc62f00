// What a transfer makes of each reply: results, commits, late and stray frames.
#include <gtest/gtest.h>

#include <cstring>

#include "device/device_protocol.h"
#include "device_test_bytes.h"
#include "device/device_transfer.h"
#include "msghead.h"

namespace {

using namespace device_test;

Bytes Frame(std::uint32_t command, std::uint32_t kind, std::uint32_t status, const Bytes& payload = {}) {
    MsgHead head = MakeMsgHead(command, kind, static_cast<std::uint32_t>(payload.size()));
    head.Status = status;
    Bytes out;
    WriteMsgHead(out, head);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes SpeedDials(int count) {
    std::vector<Tag_PhoneInfo> entries(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        entries[static_cast<std::size_t>(i)].number = i + 1;
    return BuildSpeedDialPayload(entries);
}

Bytes Groups(int count) {
    std::vector<Tag_GroupInfo> groups(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        groups[static_cast<std::size_t>(i)].id = static_cast<std::uint8_t>(i + 1);
    return BuildGroupPayload(groups);
}

TEST(PhoneBookTransfer, ReadCommitsBothArraysOnlyOnAGoodGroupReply) {
    PhoneBookTransfer t;
    t.Start(TransferType::Read);
    FrameOutcome first = t.OnFrame(Frame(15, 1, 0, SpeedDials(3)));
    EXPECT_FALSE(first.finished);
    EXPECT_FALSE(first.modelReplaced);
    EXPECT_TRUE(first.readMore);
    EXPECT_EQ(first.textId, 0);

    FrameOutcome second = t.OnFrame(Frame(15, 2, 0, Groups(2)));
    EXPECT_TRUE(second.finished);
    EXPECT_TRUE(second.modelReplaced);
    EXPECT_EQ(second.entries.size(), 3u);
    EXPECT_EQ(second.groups.size(), 2u);
    EXPECT_EQ(second.textId, kTextReadDone);
    EXPECT_EQ(second.resultCode, kResultDone);
    EXPECT_FALSE(t.Active());
}

TEST(PhoneBookTransfer, FailedOrBrokenRepliesChangeNothing) {
    struct Case {
        const char* what;
        TransferType type;
        std::vector<Bytes> frames;
        int textId;
        bool finished;
    };
    const Case cases[] = {
        {"failed group reply after a good speed-dial reply", TransferType::Read,
         {Frame(15, 1, 0, SpeedDials(3)), Frame(15, 2, 1, Groups(1))}, kTextReadFailed, true},
        {"failed first reply ends the read", TransferType::Read, {Frame(15, 1, 2, SpeedDials(3))}, kTextReadFailed, true},
        {"speed-dial payload that does not fit", TransferType::Read, {Frame(15, 1, 0, {1, 9})}, kTextReadFailed, true},
        {"group reply with no speed-dial reply before it", TransferType::Read, {Frame(15, 2, 0, Groups(1))},
         kTextReadFailed, true},
        {"busy device refuses the write", TransferType::Write, {Frame(16, 2, kMsgStatusBusy)}, kTextWriteFailed, true},
        {"command 17 is only traced", TransferType::Read, {Frame(17, 0, 0)}, 0, false},
        {"read reply while a write is pending", TransferType::Write, {Frame(15, 1, 0, SpeedDials(1))}, 0, false},
        {"wrong magic", TransferType::Read, {Bytes(40, 0)}, 0, false},
    };
    for (const Case& c : cases) {
        PhoneBookTransfer t;
        t.Start(c.type);
        FrameOutcome last;
        for (const Bytes& f : c.frames) {
            last = t.OnFrame(f);
            EXPECT_FALSE(last.modelReplaced) << c.what;
            EXPECT_FALSE(last.writeDone) << c.what;
        }
        EXPECT_EQ(last.textId, c.textId) << c.what;
        EXPECT_EQ(last.finished, c.finished) << c.what;
        EXPECT_EQ(t.Active(), !c.finished) << c.what;
    }
}

TEST(PhoneBookTransfer, GoodWriteReplyClearsTheModifiedBook) {
    PhoneBookTransfer t;
    t.Start(TransferType::Write);
    const FrameOutcome out = t.OnFrame(Frame(16, 2, 0));
    EXPECT_TRUE(out.writeDone);
    EXPECT_TRUE(out.finished);
    EXPECT_EQ(out.textId, kTextWriteDone);
    EXPECT_EQ(out.trace.back(), u"e_Success");
}

TEST(PhoneBookTransfer, RepliesAfterATimeOutAreDropped) {
    PhoneBookTransfer t;
    t.Start(TransferType::Read);
    const FrameOutcome timeOut = t.Abandon(false);
    EXPECT_EQ(timeOut.textId, kTextReadTimedOut);
    EXPECT_EQ(timeOut.resultCode, kResultTimedOut);
    t.OnFrame(Frame(15, 1, 0, SpeedDials(3)));
    const FrameOutcome late = t.OnFrame(Frame(15, 2, 0, Groups(1)));
    EXPECT_FALSE(late.modelReplaced);
    EXPECT_EQ(late.textId, 0);

    // A speed-dial reply of the abandoned read does not join the next read's groups.
    t.Start(TransferType::Read);
    EXPECT_FALSE(t.OnFrame(Frame(15, 2, 0, Groups(1))).modelReplaced);

    PhoneBookTransfer w;
    w.Start(TransferType::Write);
    const FrameOutcome openFailed = w.Abandon(true);
    EXPECT_EQ(openFailed.textId, kTextWriteNotConnected);
    EXPECT_EQ(openFailed.resultCode, kResultFailed);
    EXPECT_FALSE(w.OnFrame(Frame(16, 2, 0)).writeDone);
}

} // namespace
