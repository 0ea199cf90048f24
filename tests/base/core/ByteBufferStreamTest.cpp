// Byte buffers and the memory input stream: ownership, reads at and past the
// end, and seeking by each origin.
#include <cstring>
#include <gtest/gtest.h>
#include <utility>

#include "base/core/ChByteBuffer.h"
#include "base/core/ChInputStream.h"

TEST(ByteBuffer, ReallocateReplacesTheBlock) {
    ChByteBuffer b;
    EXPECT_EQ(b.Size(), 0u);
    EXPECT_EQ(b.Data(), nullptr);
    b.Reallocate(16);
    ASSERT_NE(b.Data(), nullptr);
    EXPECT_EQ(b.Size(), 16u);
    std::memset(b.Data(), 0xAB, 16);  // the whole block is writable (ASan checks)
    b.Reallocate(0);
    EXPECT_EQ(b.Size(), 0u);
    EXPECT_EQ(b.Data(), nullptr);
}

TEST(ByteBuffer, MoveHandsOverTheBlock) {
    ChByteBuffer a;
    a.Reallocate(4);
    uint8_t* block = a.Data();
    ChByteBuffer b(std::move(a));
    EXPECT_EQ(b.Data(), block);
    EXPECT_EQ(b.Size(), 4u);
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(a.Size(), 0u);
    ChByteBuffer c;
    c.Reallocate(2);
    c = std::move(b);  // c's own block is released (LeakSanitizer checks)
    EXPECT_EQ(c.Data(), block);
}

TEST(MemoryInputStream, ReadsBytesThenEnds) {
    uint8_t source[] = {0x00, 0x7F, 0xFF};
    ChMemoryInputStream s(source, 3);
    source[0] = 9;  // the stream holds its own copy
    EXPECT_EQ(s.ReadByte(), 0x00);
    EXPECT_EQ(s.ReadByte(), 0x7F);
    EXPECT_EQ(s.ReadByte(), 0xFF);
    EXPECT_FALSE(s.IsEnd());
    EXPECT_EQ(s.LastCount(), 1u);
    EXPECT_EQ(s.ReadByte(), -1);
    EXPECT_TRUE(s.IsEnd());
    EXPECT_EQ(s.LastCount(), 0u);
}

TEST(MemoryInputStream, ShortReadCountsWhatArrived) {
    const uint8_t source[] = {1, 2, 3};
    ChMemoryInputStream s(source, 3);
    uint8_t buffer[10] = {};
    EXPECT_EQ(s.Read(buffer, 2), 2u);
    EXPECT_FALSE(s.IsEnd());
    EXPECT_EQ(s.Read(buffer, 10), 1u);
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(s.LastCount(), 1u);
    EXPECT_TRUE(s.IsEnd());
    EXPECT_EQ(s.Read(buffer, 10), 0u);
    ChMemoryInputStream whole(source, 3);
    EXPECT_EQ(whole.Read(buffer, 10), 3u);
    ChMemoryInputStream empty(nullptr, 0);
    EXPECT_EQ(empty.ReadByte(), -1);
    EXPECT_TRUE(empty.IsEnd());
}

TEST(MemoryInputStream, SeekByOrigin) {
    const uint8_t source[] = {10, 11, 12, 13, 14};
    ChMemoryInputStream s(source, 5);
    const struct {
        int64_t offset;
        int origin;
        bool failed;
        int next;  // the byte read afterwards
    } cases[] = {
        {2, 0, false, 12},  {1, 1, false, 14},  {-1, 2, false, 14}, {-5, 2, false, 10},
        {0, 5, false, 11},  // unknown origin: no move, state only
        {-3, 1, true, -1},  // before the start: failed, nothing read
        {0, 0, false, 10},  {99, 0, true, -1},  {INT64_MIN, 1, true, -1}, {INT64_MAX, 2, true, -1},
        {5, 0, false, -1},  // at the end: a fine seek, but nothing left
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.Seek(c.offset, c.origin), c.failed) << c.offset << " from " << c.origin;
        EXPECT_EQ(s.ReadByte(), c.next) << c.offset << " from " << c.origin;
    }
}

TEST(MemoryInputStream, SeekAfterTheEndRewinds) {
    const uint8_t source[] = {'a', 'b'};
    ChMemoryInputStream s(source, 2);
    uint8_t buffer[4];
    EXPECT_EQ(s.Read(buffer, 4), 2u);
    EXPECT_TRUE(s.IsEnd());
    EXPECT_TRUE(s.Seek(0, 7));  // reporting only: still failed
    EXPECT_FALSE(s.Seek(0, 0));
    EXPECT_FALSE(s.IsEnd());
    EXPECT_EQ(s.ReadByte(), 'a');
}
