#pragma once

// The bodies of a call kept for the texts of its outcome, which are printed
// only when first read: most callers never read them, and printing a large
// answer back costs about as much as reading it.

#include <cstddef>
#include <string>

#include "hvxXmlDocument.h"

namespace hvx::internal {

// A copy of a body. Long copies live in blocks that go back to a small
// process-wide cache when they are dropped, so that a loop of calls reuses
// them instead of handing the memory back to the system and faulting it in
// again on the next call. The cache serves calls: it keeps blocks only while
// a session lives (HoldCallCaches).
class KeptBytes {
public:
    KeptBytes() = default;
    KeptBytes(const void* data, std::size_t size);
    ~KeptBytes();
    KeptBytes(KeptBytes&& other) noexcept;
    KeptBytes& operator=(KeptBytes&& other) noexcept;
    KeptBytes(const KeptBytes&) = delete;
    KeptBytes& operator=(const KeptBytes&) = delete;

    bool Held() const { return m_data != nullptr; }
    char* Data() { return m_data; }
    std::size_t Size() const { return m_size; }
    void Drop();

    // Bytes in the blocks of live copies and in the cache.
    struct Counts {
        std::size_t heldBytes;
        std::size_t cachedBytes;
    };
    static Counts State();

private:
    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// Every session holds the caches of calls (these blocks and the XML pools'
// blocks) while it lives; when the last lets go, the caches are emptied.
void HoldCallCaches();
void LetGoCallCaches();

// The text parsed where it lies and printed back compactly, as an outcome
// shows it; throws std::runtime_error when it is no XML.
std::string ParseAndPrint(char* text, std::size_t size, XmlDocument<char>& document);

}  // namespace hvx::internal
