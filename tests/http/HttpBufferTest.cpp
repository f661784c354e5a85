#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "hvxHttpBuffer.h"

namespace {

std::string Contents(HttpMessageBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.BufferPtr()), buffer.BufferSize());
}

// Deterministic text of n bytes that differs from position to position.
std::string Pattern(size_t n, size_t seed)
{
    std::string text(n, '\0');
    for (size_t i = 0; i < n; ++i)
        text[i] = static_cast<char>((i * 31 + seed * 7) & 0xFF);
    return text;
}

TEST(HttpBuffer, NewBufferIsEmptyAndIncomplete)
{
    SmartPtr<HttpMessageBuffer> body = HttpMessageBuffer::CreateOne();
    EXPECT_EQ(body->BufferCapacitySize(), 15u);
    EXPECT_EQ(body->BufferSize(), 0u);
    EXPECT_EQ(body->WriteSegmentSize(), 15u);
    EXPECT_EQ(body->WriteSegmentPtr(), body->BufferPtr());
    EXPECT_EQ(body->BufferEnd(), body->BufferPtr());
    EXPECT_FALSE(body->IsComplete());

    SmartPtr<Buffer<InsecureBuffer>> plain = Buffer<InsecureBuffer>::CreateOne();
    EXPECT_EQ(plain->BufferCapacitySize(), 15u);
    EXPECT_EQ(plain->BufferSize(), 0u);
}

TEST(HttpBuffer, GrowthRule)
{
    struct GrowthCase {
        std::vector<size_t> appends;
        size_t capacity;
        size_t size;
    };
    const GrowthCase cases[] = {
        {{}, 15, 0},
        {{0}, 15, 0},
        {{15}, 15, 15},
        {{1, 20}, 21, 21},       // max(15 * 7 / 5, 1 + 20): what it holds, not its room, plus 20
        {{10, 20}, 30, 30},
        {{15, 1}, 21, 16},       // 40 % growth wins over the bare need
        {{16}, 21, 16},
        {{15, 1, 5}, 21, 21},
        {{15, 1, 6}, 29, 22},    // 21 * 7 / 5 = 29
        {{1000}, 1000, 1000},
    };
    for (const GrowthCase& c : cases) {
        SmartPtr<HttpMessageBuffer> body = HttpMessageBuffer::CreateOne();
        std::string expected;
        for (size_t n : c.appends) {
            const std::string piece = Pattern(n, expected.size());
            body->SetMessage(piece.data(), piece.size());
            expected += piece;
        }
        EXPECT_EQ(body->BufferCapacitySize(), c.capacity) << "case of size " << c.size;
        EXPECT_EQ(body->BufferSize(), c.size);
        EXPECT_EQ(Contents(*body), expected);
        EXPECT_FALSE(body->IsComplete()) << "appending must not complete the body";
    }
}

TEST(HttpBuffer, ManyAppendsKeepEveryByteAndGrowGeometrically)
{
    SmartPtr<HttpMessageBuffer> body = HttpMessageBuffer::CreateOne();
    std::string expected;
    size_t growths = 0;
    for (size_t i = 0; i < 20000; ++i) {
        const std::string piece = Pattern(i % 97, i);
        const size_t before = body->BufferCapacitySize();
        body->SetMessage(piece.data(), piece.size());
        expected += piece;
        const size_t after = body->BufferCapacitySize();
        if (after != before) {
            ++growths;
            EXPECT_GE(after, before * 7 / 5);
        }
        ASSERT_LE(body->BufferSize(), body->BufferCapacitySize());
    }
    EXPECT_EQ(body->BufferSize(), expected.size());
    EXPECT_EQ(Contents(*body), expected);
    // Amortised linear: about log base 1.4 of 1 MB / 15 B, not one growth per append.
    EXPECT_LT(growths, 60u);
}

// A reader with a limit grows the block up to the limit and no further,
// unless the bytes it asks room for need more; the bytes stay as written.
TEST(HttpBuffer, GrowthStopsAtAGivenMost)
{
    struct MostCase {
        size_t committed;
        size_t request;
        size_t most;
        size_t capacity;
    };
    const MostCase cases[] = {
        {15, 1, 18, 18},           // 21 by the rule, held at 18
        {15, 1, 100, 21},          // the rule's 21 is under the most
        {15, 10, 20, 25},          // the bytes asked for win over the most
        {10, 20, 12, 30},          // committed + request, not capacity + request
        {15, 0, 16, 15},           // room enough: nothing changes
    };
    for (const MostCase& c : cases) {
        SmartPtr<HttpMessageBuffer> body = HttpMessageBuffer::CreateOne();
        const std::string start = Pattern(c.committed, 5);
        body->SetMessage(start.data(), start.size());
        body->Allocate(c.request, c.most);
        EXPECT_EQ(body->BufferCapacitySize(), c.capacity) << c.committed << " + " << c.request << " most " << c.most;
        EXPECT_EQ(Contents(*body), start);
    }

    // Chunk by chunk up to a limit, as a reader of a body without a length does.
    const size_t limit = 1000001;
    const size_t chunk = 65536;
    SmartPtr<HttpMessageBuffer> body = HttpMessageBuffer::CreateOne();
    std::string expected;
    while (body->BufferSize() < limit) {
        const size_t room = limit - body->BufferSize();
        body->Allocate(room < chunk ? room : chunk, limit);
        ASSERT_LE(body->BufferCapacitySize(), limit);
        const std::string piece = Pattern(body->WriteSegmentSize(), expected.size());
        memcpy(body->WriteSegmentPtr(), piece.data(), piece.size());
        body->Commit(piece.size());
        expected += piece;
    }
    EXPECT_EQ(body->BufferCapacitySize(), limit);
    EXPECT_EQ(Contents(*body), expected);
}

// A rewound buffer keeps its block for the next body; it grows to what the
// new body needs, by the usual step at most, not to its old room plus the
// new length (a 30 MiB answer after a 20 MiB one would ask for 50 MiB).
TEST(HttpBuffer, RewoundBufferGrowsToWhatItMustHold)
{
    const size_t none = std::numeric_limits<size_t>::max();
    struct RewoundCase {
        size_t committed;  // after the rewind
        size_t request;
        size_t most;
        size_t capacity;
    };
    // The block holds 1000 bytes when it is rewound.
    const RewoundCase cases[] = {
        {0, 1000, none, 1000},   // room enough: nothing changes
        {0, 1001, none, 1400},   // the growth step, 1000 * 7 / 5, is more than the need
        {0, 1500, none, 1500},   // the need is more than the step
        {0, 3000, none, 3000},
        {700, 800, none, 1500},  // committed + request
        {0, 1500, 1600, 1500},   // under the most
        {0, 1001, 1100, 1100},   // the step is held at the most
        {0, 1500, 1200, 1500},   // the bytes asked for win over the most
        {700, 800, 1200, 1500},
    };
    for (const RewoundCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.committed << " + " << c.request << " most " << c.most);
        // A full block grows to the bytes it must hold: 1000.
        SmartPtr<HttpMessageBuffer> body = HttpMessageBuffer::CreateOne();
        const std::string first = Pattern(1000, 1);
        body->SetMessage(first.data(), 15);
        body->SetMessage(first.data() + 15, first.size() - 15);
        body->Complete();
        ASSERT_EQ(body->BufferCapacitySize(), 1000u);

        body->Rewind();
        EXPECT_EQ(body->BufferSize(), 0u);
        EXPECT_FALSE(body->IsComplete());
        const std::string start = Pattern(c.committed, 2);
        body->SetMessage(start.data(), start.size());
        if (c.most == none)
            body->Allocate(c.request);
        else
            body->Allocate(c.request, c.most);
        EXPECT_EQ(body->BufferCapacitySize(), c.capacity);
        EXPECT_EQ(Contents(*body), start);
    }
}

TEST(HttpBuffer, SizeThatWouldWrapFailsCleanly)
{
    const size_t maxSize = std::numeric_limits<size_t>::max();
    struct WrapCase {
        size_t committed;
        size_t request;
    };
    const size_t largest = static_cast<size_t>(std::numeric_limits<ptrdiff_t>::max());
    const WrapCase cases[] = {
        {0, maxSize},
        {10, maxSize - 9},     // committed + n is exactly 2^64: wraps to 0
        {10, maxSize - 5},
        {20, maxSize - 20},    // after growing
        {0, largest + 1},      // larger than any object
        {15, largest - 14},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.request);
        SmartPtr<HttpMessageBuffer> body = HttpMessageBuffer::CreateOne();
        const std::string start = Pattern(c.committed, 3);
        body->SetMessage(start.data(), start.size());
        const size_t capacity = body->BufferCapacitySize();
        uint8_t* block = body->BufferPtr();

        EXPECT_THROW(body->Allocate(c.request), std::bad_alloc);
        // The data pointer is never read: the size check fails first.
        EXPECT_THROW(body->SetMessage(start.data(), c.request), std::bad_alloc);
        EXPECT_THROW(body->SetMessage(L"x", c.request), std::bad_alloc);

        EXPECT_EQ(body->BufferCapacitySize(), capacity);
        EXPECT_EQ(body->BufferPtr(), block);
        EXPECT_EQ(Contents(*body), start);

        // The buffer still works afterwards.
        body->SetMessage("tail", 4);
        EXPECT_EQ(Contents(*body), start + "tail");
    }
}

TEST(HttpBuffer, WriteInPlaceThenCommit)
{
    SmartPtr<HttpMessageBuffer> body = HttpMessageBuffer::CreateOne();
    body->Allocate(100);
    ASSERT_GE(body->WriteSegmentSize(), 100u);
    EXPECT_EQ(body->BufferSize(), 0u) << "Allocate counts nothing";
    std::memcpy(body->WriteSegmentPtr(), "0123456789", 10);
    body->Commit(10);
    EXPECT_EQ(Contents(*body), "0123456789");
    EXPECT_EQ(body->BufferEnd(), body->BufferPtr() + 10);

    body->Allocate(5);
    std::memcpy(body->WriteSegmentPtr(), "abcde", 5);
    body->CommitAndComplete(5);
    EXPECT_EQ(Contents(*body), "0123456789abcde");
    EXPECT_TRUE(body->IsComplete());

    // A commit beyond the block is held to the block, so reads stay inside it.
    body->Commit(body->WriteSegmentSize() + 1000);
    EXPECT_EQ(body->BufferSize(), body->BufferCapacitySize());
    EXPECT_EQ(body->WriteSegmentSize(), 0u);
}

TEST(HttpBuffer, ReadCursor)
{
    SmartPtr<HttpMessageBuffer> body = HttpMessageBuffer::CreateOne();
    body->SetMessage("7 bytes", 7);
    uint8_t dst[100];
    EXPECT_EQ(body->ReadBytes(100, dst), 7u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(dst), 7), "7 bytes");
    EXPECT_EQ(body->ReadBytes(100, dst), 0u);
    body->ResetReadCursor();
    EXPECT_EQ(body->ReadBytes(100, dst), 7u);

    // Small reads across a grown body hand out every byte once, in order.
    const std::string text = Pattern(5000, 9);
    SmartPtr<HttpMessageBuffer> big = HttpMessageBuffer::CreateOne();
    for (size_t at = 0; at < text.size(); at += 123)
        big->SetMessage(text.data() + at, std::min<size_t>(123, text.size() - at));
    for (size_t chunk : {1u, 3u, 64u, 4999u, 5000u, 9000u}) {
        big->ResetReadCursor();
        std::string read;
        std::vector<uint8_t> piece(chunk);
        size_t n;
        while ((n = big->ReadBytes(chunk, piece.data())) > 0) {
            ASSERT_LE(n, chunk);
            read.append(reinterpret_cast<char*>(piece.data()), n);
        }
        EXPECT_EQ(read, text) << "chunk " << chunk;
    }
    // Appending after a partial read continues from the cursor.
    big->ResetReadCursor();
    std::vector<uint8_t> all(text.size());
    EXPECT_EQ(big->ReadBytes(text.size(), all.data()), text.size());
    big->SetMessage("more", 4);
    EXPECT_EQ(big->ReadBytes(100, dst), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(dst), 4), "more");
}

TEST(HttpBuffer, ResetKeepsCompletion)
{
    SmartPtr<HttpMessageBuffer> body = HttpMessageBuffer::CreateOne();
    const std::string text = Pattern(300, 1);
    body->SetMessage(text.data(), text.size());
    uint8_t dst[10];
    body->ReadBytes(10, dst);
    body->Complete();
    body->Reset();
    EXPECT_EQ(body->BufferCapacitySize(), 15u);
    EXPECT_EQ(body->BufferSize(), 0u);
    EXPECT_EQ(body->ReadBytes(10, dst), 0u);
    EXPECT_TRUE(body->IsComplete());
    body->SetMessage("ab", 2);
    EXPECT_EQ(Contents(*body), "ab");
}

TEST(HttpBuffer, WideTextCountsBytes)
{
    SmartPtr<HttpMessageBuffer> body = HttpMessageBuffer::CreateOne();
    const wchar_t* text = L"ab";
    body->SetMessage(text, 2);
    EXPECT_EQ(body->BufferSize(), 2u);
    EXPECT_EQ(std::memcmp(body->BufferPtr(), text, 2), 0);

    SmartPtr<HttpMessageBuffer> whole = HttpMessageBuffer::CreateOne();
    whole->SetMessage(text, 2 * sizeof(wchar_t));
    EXPECT_EQ(whole->BufferSize(), 2 * sizeof(wchar_t));
    EXPECT_EQ(std::memcmp(whole->BufferPtr(), text, 2 * sizeof(wchar_t)), 0);
}

std::atomic<int> s_callbacks{0};
void CountCallback()
{
    ++s_callbacks;
}

// The producer fills the body on its own thread; readers wait on the completion
// event and must then see every byte.
TEST(HttpBuffer, CompletionHandsBodyAcrossThreads)
{
    for (int round = 0; round < 20; ++round) {
        SmartPtr<HttpMessageBuffer> body = HttpMessageBuffer::CreateOne();
        std::string expected;
        for (int i = 0; i < 200; ++i)
            expected += Pattern(37 + i % 11, i);

        s_callbacks = 0;
        std::atomic<int> readersOk{0};
        std::vector<std::thread> readers;
        for (int r = 0; r < 3; ++r) {
            readers.emplace_back([body, &expected, &readersOk, r]() mutable {
                if (r == 0)
                    body->WaitAndCallbackOnCompletion(&CountCallback);
                else
                    body->WaitForCompletion();
                if (body->IsComplete() && Contents(*body) == expected)
                    ++readersOk;
            });
        }
        std::thread producer([body, expected]() mutable {
            for (size_t at = 0; at < expected.size(); at += 41)
                body->SetMessage(expected.data() + at, std::min<size_t>(41, expected.size() - at));
            body->Complete();
        });
        producer.join();
        for (std::thread& t : readers)
            t.join();
        EXPECT_EQ(readersOk.load(), 3);
        EXPECT_EQ(s_callbacks.load(), 1);
    }
}

TEST(HttpBuffer, NullCallbackIsSkipped)
{
    SmartPtr<HttpMessageBuffer> body = HttpMessageBuffer::CreateOne();
    body->Complete();
    body->WaitAndCallbackOnCompletion(nullptr);
    body->WaitForCompletion();
    EXPECT_TRUE(body->IsComplete());
}

}  // namespace
