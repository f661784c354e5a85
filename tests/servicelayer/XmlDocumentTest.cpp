/*
 * Checks the XML document's built-in memory pool and its node tree. Allocations come 8-byte
 * aligned, first from a block inside the document object and then from chained heap blocks. Clear
 * hands the heap blocks back newest first, and destruction releases every one, either through
 * hooks installed with SetAllocator or through the default block cache. The fixture installs
 * BlockLog's hooks on a fresh document before any allocation, so each test sees only its own
 * blocks. The tree tests build nodes straight from the pool and check two-way links, attribute
 * order, exact-name lookup and names and values bounded by their sizes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "hvxXmlDocument.h"

namespace {

// Records the heap blocks a pool takes and gives back.
struct BlockLog {
    // Sizes and addresses of the blocks handed out, in order, and the blocks given back, in order;
    // tests compare entries by index.
    static std::vector<std::size_t> allocatedSizes;
    static std::vector<void*> allocated;
    static std::vector<void*> released;
    // When set, the next Allocate returns nullptr once and clears the flag.
    static bool failNext;

    static void* Allocate(std::size_t size)
    {
        if (failNext) {
            failNext = false;
            return nullptr;
        }
        void* block = ::operator new(size);
        allocatedSizes.push_back(size);
        allocated.push_back(block);
        return block;
    }
    static void Release(void* block)
    {
        released.push_back(block);
        ::operator delete(block);
    }
    // Called before each document is made so the logs hold only one test's blocks.
    static void Reset()
    {
        allocatedSizes.clear();
        allocated.clear();
        released.clear();
        failNext = false;
    }
};
std::vector<std::size_t> BlockLog::allocatedSizes;
std::vector<void*> BlockLog::allocated;
std::vector<void*> BlockLog::released;
bool BlockLog::failNext = false;

// Half-open range check: true when p lies in [object, object + size).
bool InsideObject(const void* p, const void* object, std::size_t size)
{
    const char* c = static_cast<const char*>(p);
    const char* o = static_cast<const char*>(object);
    return c >= o && c < o + size;
}

class XmlMemoryPoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BlockLog::Reset();
        doc = std::make_unique<XmlDocument<char>>();
        // The hooks are installed before any allocation, so every heap block of the test passes
        // through BlockLog.
        doc->SetAllocator(&BlockLog::Allocate, &BlockLog::Release);
    }
    std::unique_ptr<XmlDocument<char>> doc;
};

TEST(XmlDocumentTree, FreshDocumentIsAnEmptyRoot)
{
    auto doc = std::make_unique<XmlDocument<char>>();
    EXPECT_EQ(doc->Type(), eXMLEntity_Document);
    EXPECT_EQ(doc->FirstNode(), nullptr);
    EXPECT_EQ(doc->FirstAttribute(), nullptr);
    EXPECT_EQ(doc->Parent(), nullptr);
    EXPECT_STREQ(doc->Name(), "");
    EXPECT_EQ(doc->NameSize(), 0u);
    EXPECT_STREQ(doc->Value(), "");
    EXPECT_EQ(doc->ValueSize(), 0u);
    // The document is its own memory pool.
    EXPECT_EQ(doc->Pool(), static_cast<XmlMemoryPool*>(doc.get()));
    EXPECT_EQ(doc->EndOfInput(), nullptr);
}

TEST_F(XmlMemoryPoolTest, AllocationsAreEightByteAligned)
{
    // The mixed sizes, odd ones included, would shift a pool that did not round each request;
    // memset writes the full request into each block.
    for (std::size_t size : {1u, 3u, 7u, 8u, 13u, 100u, 70000u, 5u}) {
        void* p = doc->AllocateAligned(size);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u) << size;
        std::memset(p, 0xCD, size);
    }
}

TEST_F(XmlMemoryPoolTest, FirstBlockIsInsideTheDocument)
{
    void* p = doc->AllocateAligned(1000);
    // A small first request lands in the document's own storage, and no heap block is taken.
    EXPECT_TRUE(InsideObject(p, doc.get(), sizeof(XmlDocument<char>)));
    EXPECT_TRUE(BlockLog::allocatedSizes.empty());
}

TEST_F(XmlMemoryPoolTest, OverflowChainsHeapBlocksOfAtLeast64KiB)
{
    // Eight 10000-byte requests outgrow the static block, and all the overflow fits in one heap
    // block.
    for (int i = 0; i < 8; ++i)
        doc->AllocateAligned(10000);  // 80,000 bytes: the static block is not enough
    ASSERT_EQ(BlockLog::allocatedSizes.size(), 1u);
    // Both heap blocks are the request, or 65536 when the request is smaller, plus the same 22
    // extra bytes: 65536 + 22 and 100000 + 22.
    EXPECT_EQ(BlockLog::allocatedSizes[0], 65558u);

    void* big = doc->AllocateAligned(100000);
    ASSERT_EQ(BlockLog::allocatedSizes.size(), 2u);
    EXPECT_EQ(BlockLog::allocatedSizes[1], 100022u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(big) % 8, 0u);
    std::memset(big, 0xAB, 100000);  // ASan checks the whole request fits the block
}

TEST_F(XmlMemoryPoolTest, ClearReleasesNewestFirstAndRestartsInTheStaticBlock)
{
    // The first 60000 fits the static block. The second and third each need a fresh 64 KiB heap
    // block, and 200000 needs one more, so three heap blocks exist.
    doc->AllocateAligned(60000);
    doc->AllocateAligned(60000);
    doc->AllocateAligned(60000);
    doc->AllocateAligned(200000);
    ASSERT_EQ(BlockLog::allocated.size(), 3u);
    doc->Clear();
    ASSERT_EQ(BlockLog::released.size(), 3u);
    // Clear releases blocks newest first: the third block made goes back first.
    EXPECT_EQ(BlockLog::released[0], BlockLog::allocated[2]);
    EXPECT_EQ(BlockLog::released[1], BlockLog::allocated[1]);
    EXPECT_EQ(BlockLog::released[2], BlockLog::allocated[0]);

    void* again = doc->AllocateAligned(16);
    // After Clear, allocation starts again inside the document, not in a kept heap block.
    EXPECT_TRUE(InsideObject(again, doc.get(), sizeof(XmlDocument<char>)));
}

TEST_F(XmlMemoryPoolTest, DestructionReleasesEveryHeapBlock)
{
    doc->AllocateAligned(70000);
    doc->AllocateAligned(70000);
    doc.reset();
    // Both 70000-byte requests are too big for the static block, so destruction must give back two
    // heap blocks.
    EXPECT_EQ(BlockLog::released.size(), BlockLog::allocated.size());
    EXPECT_EQ(BlockLog::released.size(), 2u);
}

TEST_F(XmlMemoryPoolTest, FailedBlockAllocationLeavesThePoolUsable)
{
    // 65000 fits the static block, so the 4096 request is the one that asks for a heap block and
    // meets the forced failure.
    doc->AllocateAligned(65000);
    BlockLog::failNext = true;
    // A nullptr from the hook reaches the caller as std::bad_alloc.
    EXPECT_THROW(doc->AllocateAligned(4096), std::bad_alloc);
    void* p = doc->AllocateAligned(4096);
    std::memset(p, 0, 4096);
    // The retry gets a block, and the failed attempt left no entry in the log.
    EXPECT_EQ(BlockLog::allocated.size(), 1u);
}

TEST(XmlMemoryPool, DefaultHeapBlocksComeFromNewAndGoBack)
{
    // No session lives, so no block is kept: every heap block is made with
    // new[] and Clear gives it back (under ASan: paired, and no leak).
    const XmlMemoryPool::BlockCacheCounts before = XmlMemoryPool::BlockCacheState();
    // No hooks are installed, so the pool uses its default block source and the counters of
    // BlockCacheState.
    auto doc = std::make_unique<XmlDocument<char>>();
    for (int i = 0; i < 40; ++i)
        std::memset(doc->AllocateAligned(9000), i, 9000);
    // Seven allocations fill the static block and each heap block.
    EXPECT_EQ(XmlMemoryPool::BlockCacheState().threadMade - before.threadMade, 5u);
    doc->Clear();
    const XmlMemoryPool::BlockCacheCounts after = XmlMemoryPool::BlockCacheState();
    // With no block kept, Clear leaves both caches empty.
    EXPECT_EQ(after.threadBlocks, 0u);
    EXPECT_EQ(after.sharedBlocks, 0u);

    void* again = doc->AllocateAligned(9000);
    std::memset(again, 1, 9000);
    EXPECT_TRUE(InsideObject(again, doc.get(), sizeof(XmlDocument<char>)));
    // The request after Clear fits inside the document, so the made count does not move.
    EXPECT_EQ(XmlMemoryPool::BlockCacheState().threadMade, after.threadMade);
}

TEST(XmlMemoryPool, AllocateStringCopiesTerminatorOnlyWithoutSize)
{
    auto doc = std::make_unique<XmlDocument<char>>();
    char* whole = doc->AllocateString("hello");
    // Without a size the string is copied with its terminator, so six bytes compare equal.
    EXPECT_EQ(std::memcmp(whole, "hello", 6), 0);

    char* five = doc->AllocateString("abcdefgh", 5);
    EXPECT_EQ(std::memcmp(five, "abcde", 5), 0);
    char* next = static_cast<char*>(doc->AllocateAligned(1));
    // With a size only five bytes are copied, and the next allocation follows within the 8-byte
    // rounding: from five + 5 up to five + 8.
    EXPECT_GE(next, five + 5);
    EXPECT_LE(next, five + 8);

    // A null source with a size still reserves space.
    char* raw = doc->AllocateString(nullptr, 12);
    EXPECT_NE(raw, nullptr);
}

TEST(XmlMemoryPool, NewNodesAndAttributesPointToTheirPool)
{
    auto doc = std::make_unique<XmlDocument<char>>();
    // A node fresh from the pool records its pool and starts unlinked, with no children,
    // attributes or name.
    XmlNode<char>* node = doc->AllocateNode(eXMLEntity_CDATA);
    EXPECT_EQ(node->Type(), eXMLEntity_CDATA);
    EXPECT_EQ(node->Pool(), static_cast<XmlMemoryPool*>(doc.get()));
    EXPECT_EQ(node->Parent(), nullptr);
    EXPECT_EQ(node->FirstNode(), nullptr);
    EXPECT_EQ(node->FirstAttribute(), nullptr);
    EXPECT_EQ(node->NameSize(), 0u);
    XmlAttribute<char>* attribute = doc->AllocateAttribute();
    EXPECT_EQ(attribute->Pool(), static_cast<XmlMemoryPool*>(doc.get()));
    EXPECT_EQ(attribute->Parent(), nullptr);
    EXPECT_EQ(attribute->NextAttribute(), nullptr);
}

XmlNode<char>* Named(XmlDocument<char>& doc, const char* name)
{
    // Builds an element named by a pool copy of the text; the size passed excludes the terminator.
    XmlNode<char>* node = doc.AllocateNode(eXMLEntity_Element);
    node->SetName(doc.AllocateString(name, std::strlen(name)), std::strlen(name));
    return node;
}

TEST(XmlDocumentTree, AppendedChildrenAreLinkedBothWays)
{
    auto doc = std::make_unique<XmlDocument<char>>();
    XmlNode<char>* parent = Named(*doc, "p");
    doc->AppendNode(parent);
    XmlNode<char>* kids[3] = {Named(*doc, "a"), Named(*doc, "b"), Named(*doc, "c")};
    for (XmlNode<char>* k : kids)
        parent->AppendNode(k);

    EXPECT_EQ(parent->FirstNode(), kids[0]);
    EXPECT_EQ(parent->LastNode(), kids[2]);
    EXPECT_EQ(kids[0]->NextSibling(), kids[1]);
    EXPECT_EQ(kids[1]->NextSibling(), kids[2]);
    EXPECT_EQ(kids[2]->NextSibling(), nullptr);
    EXPECT_EQ(kids[2]->PreviousSibling(), kids[1]);
    EXPECT_EQ(kids[1]->PreviousSibling(), kids[0]);
    EXPECT_EQ(kids[0]->PreviousSibling(), nullptr);
    for (XmlNode<char>* k : kids)
        EXPECT_EQ(k->Parent(), parent);

    // RemoveAllNodes also clears each child's parent and sibling links, so the children can be
    // appended again.
    parent->RemoveAllNodes();
    EXPECT_EQ(parent->FirstNode(), nullptr);
    EXPECT_EQ(parent->LastNode(), nullptr);
    for (XmlNode<char>* k : kids) {
        EXPECT_EQ(k->Parent(), nullptr);
        EXPECT_EQ(k->NextSibling(), nullptr);
        EXPECT_EQ(k->PreviousSibling(), nullptr);
    }

    // A lone child is first and last, with no sibling either way.
    parent->AppendNode(kids[1]);
    EXPECT_EQ(parent->FirstNode(), kids[1]);
    EXPECT_EQ(parent->LastNode(), kids[1]);
    EXPECT_EQ(kids[1]->PreviousSibling(), nullptr);
    EXPECT_EQ(kids[1]->NextSibling(), nullptr);
}

TEST(XmlDocumentTree, AppendedAttributesKeepTheirOrder)
{
    auto doc = std::make_unique<XmlDocument<char>>();
    XmlNode<char>* element = Named(*doc, "e");
    XmlAttribute<char>* attrs[3] = {doc->AllocateAttribute(), doc->AllocateAttribute(), doc->AllocateAttribute()};
    for (XmlAttribute<char>* a : attrs)
        element->AppendAttribute(a);
    EXPECT_EQ(element->FirstAttribute(), attrs[0]);
    EXPECT_EQ(element->LastAttribute(), attrs[2]);
    EXPECT_EQ(attrs[0]->NextAttribute(), attrs[1]);
    EXPECT_EQ(attrs[1]->NextAttribute(), attrs[2]);
    EXPECT_EQ(attrs[2]->NextAttribute(), nullptr);
    EXPECT_EQ(attrs[2]->PreviousAttribute(), attrs[1]);
    EXPECT_EQ(attrs[0]->PreviousAttribute(), nullptr);
    EXPECT_EQ(attrs[1]->Parent(), element);

    // RemoveAllAttributes likewise unlinks each attribute from the element and from its
    // neighbours.
    element->RemoveAllAttributes();
    EXPECT_EQ(element->FirstAttribute(), nullptr);
    EXPECT_EQ(attrs[0]->Parent(), nullptr);
    EXPECT_EQ(attrs[0]->NextAttribute(), nullptr);
}

TEST(XmlDocumentTree, FirstNodeByNameIsExactAndCaseSensitive)
{
    auto doc = std::make_unique<XmlDocument<char>>();
    XmlNode<char>* envelope = Named(*doc, "s:Envelope");
    // The names differ by prefix, case or length, and "s:Body" appears twice to test which one is
    // returned.
    const char* names[] = {"Body", "s:body", "s:Bod", "s:Body", "s:Body"};
    XmlNode<char>* made[5];
    for (int i = 0; i < 5; ++i) {
        made[i] = Named(*doc, names[i]);
        envelope->AppendNode(made[i]);
    }
    // Names are compared whole, prefix included, and the first match wins. With a size only that
    // many characters of the query count, but the node's name must have that length: "s:Bod", 5
    // finds the node named "s:Bod", not "s:Body".
    EXPECT_EQ(envelope->FirstNode("s:Body"), made[3]);
    EXPECT_EQ(envelope->FirstNode("s:Body", 6), made[3]);
    EXPECT_EQ(envelope->FirstNode("s:Bod", 5), made[2]);
    EXPECT_EQ(envelope->FirstNode("Body"), made[0]);
    EXPECT_EQ(envelope->FirstNode("body"), nullptr);
    // Without a name FirstNode returns the first child.
    EXPECT_EQ(envelope->FirstNode(), made[0]);
}

TEST(XmlDocumentTree, NamesAndValuesAreReadBySize)
{
    auto doc = std::make_unique<XmlDocument<char>>();
    XmlNode<char>* node = doc->AllocateNode(eXMLEntity_Element);
    char text[] = "nameXvalueY";
    // Name and value point into one buffer that is not split by terminators, so they are read by
    // their sizes.
    node->SetName(text, 4);
    node->SetValue(text + 5, 5);
    EXPECT_EQ(std::string(node->Name(), node->NameSize()), "name");
    EXPECT_EQ(std::string(node->Value(), node->ValueSize()), "value");
    // A null value gives size 0 and an empty string, whatever size was passed.
    node->SetValue(nullptr, 99);
    EXPECT_EQ(node->ValueSize(), 0u);
    EXPECT_STREQ(node->Value(), "");
}

}  // namespace
