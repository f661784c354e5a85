#pragma once

// In-memory XML tree of the service layer. Nodes, attributes and copied
// strings live in the memory pool of their document and go with it; names and
// values are a pointer and a size and need not be zero-terminated.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "hvxSLExport.h"
#include "hvxXMLLUT.h"

class XmlMemoryPool;
template <class Ch> class XmlNode;
template <class Ch> class XmlAttribute;
template <class Ch> class XmlDocument;

// Common part of nodes and attributes.
template <class Ch>
class XmlBase {
public:
    // The name, or a shared empty string when there is none.
    Ch* Name() const { return m_name ? m_name : EmptyString(); }
    Ch* Value() const { return m_value ? m_value : EmptyString(); }
    std::size_t NameSize() const { return m_name ? m_nameSize : 0; }
    std::size_t ValueSize() const { return m_value ? m_valueSize : 0; }

    // Stores the pointer and the size; nothing is copied.
    void SetName(Ch* name, std::size_t size)
    {
        m_name = name;
        m_nameSize = size;
    }
    void SetValue(Ch* value, std::size_t size)
    {
        m_value = value;
        m_valueSize = size;
    }

    XmlNode<Ch>* Parent() const { return m_parent; }
    XmlMemoryPool* Pool() const { return m_pool; }

protected:
    explicit XmlBase(XmlMemoryPool* pool) : m_pool(pool) {}
    XmlBase(const XmlBase&) = delete;
    XmlBase& operator=(const XmlBase&) = delete;

    static Ch* EmptyString()
    {
        static Ch zero = 0;
        return &zero;
    }

    // Sizes are read only while their pointer is set, and the list links
    // below only while the owner's list is set, so a new node or attribute
    // leaves them unwritten: parsing makes one per name and text.
    XmlMemoryPool* m_pool;
    Ch* m_name = nullptr;
    Ch* m_value = nullptr;
    std::uint64_t m_nameSize;
    std::uint64_t m_valueSize;
    XmlNode<Ch>* m_parent = nullptr;

    template <class> friend class XmlNode;
    template <class> friend class XmlDocument;
};

template <class Ch>
class XmlAttribute : public XmlBase<Ch> {
public:
    explicit XmlAttribute(XmlMemoryPool* pool) : XmlBase<Ch>(pool) {}

    // Null for the last attribute and for an attribute that is not linked.
    XmlAttribute* NextAttribute() const { return this->m_parent ? m_nextAttribute : nullptr; }
    // Null for the first attribute and for an attribute that is not linked.
    inline XmlAttribute* PreviousAttribute() const;

private:
    // The first attribute's previous link names the last one, so the
    // element needs no field for its tail.
    XmlAttribute* m_previousAttribute;
    XmlAttribute* m_nextAttribute;

    template <class> friend class XmlNode;
};

template <class Ch>
class XmlNode : public XmlBase<Ch> {
public:
    XmlNode(XmlMemoryPool* pool, eXMLEntityType kind) : XmlBase<Ch>(pool), m_kind(kind), m_parsedChildren(0) {}

    eXMLEntityType Type() const { return m_kind; }

    // Without a name the first child; with one, the first child whose name has
    // the same bytes (case-sensitive, prefix included). A name without size is
    // taken up to its zero byte.
    XmlNode* FirstNode(const Ch* name = nullptr, std::size_t nameSize = 0) const
    {
        if (!name)
            return m_firstNode;
        if (nameSize == 0)
            nameSize = std::char_traits<Ch>::length(name);
        for (XmlNode* child = m_firstNode; child; child = child->m_nextSibling) {
            if (child->NameSize() == nameSize &&
                std::char_traits<Ch>::compare(child->Name(), name, nameSize) == 0)
                return child;
        }
        return nullptr;
    }
    XmlNode* LastNode() const { return m_firstNode ? m_firstNode->m_previousSibling : nullptr; }
    XmlNode* NextSibling() const { return this->m_parent ? m_nextSibling : nullptr; }
    XmlNode* PreviousSibling() const
    {
        return this->m_parent && this->m_parent->m_firstNode != this ? m_previousSibling : nullptr;
    }
    // How many children the parse gave this element (saturating; 0 for a
    // node that was not parsed): lets a reader size a list before it walks
    // the children once. Only a hint: appends and removals leave it alone.
    std::size_t ParsedChildCount() const { return m_parsedChildren; }
    XmlAttribute<Ch>* FirstAttribute() const { return m_firstAttribute; }
    XmlAttribute<Ch>* LastAttribute() const
    {
        return m_firstAttribute ? m_firstAttribute->m_previousAttribute : nullptr;
    }

    // Links a node that has no parent as the last child.
    void AppendNode(XmlNode* child)
    {
        if (m_firstNode) {
            XmlNode* last = m_firstNode->m_previousSibling;
            child->m_previousSibling = last;
            last->m_nextSibling = child;
        } else {
            m_firstNode = child;
        }
        m_firstNode->m_previousSibling = child;
        child->m_parent = this;
        child->m_nextSibling = nullptr;
    }

    // Links an attribute that has no parent as the last attribute.
    void AppendAttribute(XmlAttribute<Ch>* attribute)
    {
        if (m_firstAttribute) {
            XmlAttribute<Ch>* last = m_firstAttribute->m_previousAttribute;
            attribute->m_previousAttribute = last;
            last->m_nextAttribute = attribute;
        } else {
            m_firstAttribute = attribute;
        }
        m_firstAttribute->m_previousAttribute = attribute;
        attribute->m_parent = this;
        attribute->m_nextAttribute = nullptr;
    }

    // Unlinks every child; the children stay in the pool.
    void RemoveAllNodes()
    {
        for (XmlNode* child = m_firstNode; child; child = child->m_nextSibling)
            child->m_parent = nullptr;
        m_firstNode = nullptr;
    }
    void RemoveAllAttributes()
    {
        for (XmlAttribute<Ch>* a = m_firstAttribute; a; a = a->m_nextAttribute)
            a->m_parent = nullptr;
        m_firstAttribute = nullptr;
    }

private:
    // The first child's previous link names the last child, so the tail of
    // the list needs no field of its own: a parse writes a node per name and
    // text, and a smaller node is a faster parse.
    eXMLEntityType m_kind;
    std::uint32_t m_parsedChildren;  // in the room the kind leaves before the links
    XmlNode* m_firstNode = nullptr;
    XmlAttribute<Ch>* m_firstAttribute = nullptr;
    XmlNode* m_previousSibling;
    XmlNode* m_nextSibling;

    template <class> friend class XmlDocument;
    template <class> friend class XmlAttribute;
};

template <class Ch>
inline XmlAttribute<Ch>* XmlAttribute<Ch>::PreviousAttribute() const
{
    return this->m_parent && this->m_parent->m_firstAttribute != this ? m_previousAttribute : nullptr;
}

// Bump allocator of one document: a 64 KiB block inside the object, then
// heap blocks of at least 64 KiB chained newest to oldest. Memory is handed
// back only as whole blocks, by Clear().
//
// Without hooks, heap blocks of the standard size are kept when a document
// lets them go and handed to the next one: given back to malloc they would be
// returned to the system page by page and faulted in again by the next parse,
// which costs more than the parse. They are kept first by the thread (taken
// again without a lock, up to ThreadCacheBlocks), then for the whole process.
// The process store keeps what the largest recent document needed, never more
// than SharedCacheLimitBlocks: every document that ends reports how many
// blocks it used, the largest count of the current and the previous window (a
// window is CacheWindowDocuments documents or CacheWindowSeconds, whichever
// ends first) is the store's size, and blocks beyond it are freed at once. So
// a loop of the same call keeps exactly its blocks, and the store shrinks to
// the new need within two windows once documents get smaller, or at the first
// document after a pause of two windows. ReleaseBlockCache gives everything
// back. A thread's blocks pass to the process store when it ends. A larger
// block, made for one allocation above 64 KiB, is never kept. Blocks are kept
// for calls, so only while a session lives: when the last session ends the
// cache is released, and a block given back with no session alive is freed.
class XmlMemoryPool {
public:
    typedef void* (*AllocateHook)(std::size_t size);
    typedef void (*ReleaseHook)(void* block);

    static constexpr std::size_t StaticBlockSize = 65536;
    // Header (8) plus room to align both the header and the first allocation.
    static constexpr std::size_t HeapBlockOverhead = 22;
    static constexpr std::size_t StandardBlockSize = StaticBlockSize + HeapBlockOverhead;
    static constexpr std::size_t ThreadCacheBlocks = 64;         // 4 MiB per thread
    static constexpr std::size_t SharedCacheLimitBlocks = 4096;  // 256 MiB for the process
    static constexpr unsigned CacheWindowDocuments = 16;
    static constexpr unsigned CacheWindowSeconds = 10;

    // Blocks kept for later documents by the calling thread and for the
    // process, how many the process store may keep now, and heap blocks the
    // calling thread has made so far (new[]).
    struct BlockCacheCounts {
        std::size_t threadBlocks;
        std::size_t sharedBlocks;
        std::size_t sharedTarget;
        std::size_t threadMade;
    };
    static HVXSL_API BlockCacheCounts BlockCacheState();

    // Frees the blocks of the process store and of the calling thread (other
    // threads free theirs at their next use of a pool, or when they end), and
    // forgets the documents seen so far: for a program that is done with
    // calls for a while.
    static HVXSL_API void ReleaseBlockCache();

    XmlMemoryPool() { Reset(); }
    ~XmlMemoryPool() { Clear(); }
    XmlMemoryPool(const XmlMemoryPool&) = delete;
    XmlMemoryPool& operator=(const XmlMemoryPool&) = delete;

    // Where heap blocks come from; null hooks use the block cache above
    // (new[] and delete[] underneath). Set both before the first heap block
    // is made.
    void SetAllocator(AllocateHook allocate, ReleaseHook release)
    {
        m_allocate = allocate;
        m_release = release;
    }

    // `size` bytes at an address that is a multiple of 8.
    void* AllocateAligned(std::size_t size)
    {
        char* result = AlignUp(m_nextFree);
        if (result > m_blockEnd || size > static_cast<std::size_t>(m_blockEnd - result))
            result = NewBlock(size);
        m_nextFree = result + size;
        return result;
    }

    inline XmlNode<char>* AllocateNode(eXMLEntityType kind);
    inline XmlAttribute<char>* AllocateAttribute();

    // Copies `size` bytes of `source` into the pool (when source is not
    // null). A size of 0 means the zero-terminated length plus the zero byte;
    // with a size given no zero byte is added.
    char* AllocateString(const char* source = nullptr, std::size_t size = 0)
    {
        if (size == 0)
            size = (source ? std::strlen(source) : 0) + 1;
        char* result = static_cast<char*>(AllocateAligned(size));
        if (source)
            std::memcpy(result, source, size);
        return result;
    }

    // Frees every heap block, newest first, and starts again in the static block.
    void Clear()
    {
        if (m_firstBlock != m_staticBlock) {
            if (m_release) {
                while (m_firstBlock != m_staticBlock) {
                    char* block = m_firstBlock;
                    m_firstBlock = PreviousBlock(block);
                    m_release(block);
                }
            } else {
                GiveBackBlocks(m_firstBlock, m_staticBlock);
            }
        }
        Reset();
    }

private:
    static char* AlignUp(char* p)
    {
        const std::uintptr_t v = reinterpret_cast<std::uintptr_t>(p);
        return p + ((8 - (v & 7)) & 7);
    }

    // The block made before `block`, from its header.
    static char* PreviousBlock(char* block)
    {
        char* previous;
        std::memcpy(&previous, AlignUp(block), sizeof(previous));
        return previous;
    }

    void Reset()
    {
        m_firstBlock = m_staticBlock;
        m_nextFree = AlignUp(m_staticBlock);
        m_blockEnd = m_staticBlock + StaticBlockSize;
    }

    char* NewBlock(std::size_t size)
    {
        const std::size_t poolSize = size > StaticBlockSize ? size : StaticBlockSize;
        if (poolSize > SIZE_MAX - HeapBlockOverhead)
            throw std::bad_alloc();
        const std::size_t blockSize = poolSize + HeapBlockOverhead;
        char* block;
        if (m_allocate) {
            block = static_cast<char*>(m_allocate(blockSize));
            if (!block)
                throw std::bad_alloc();
        } else {
            block = TakeBlock(blockSize);
        }
        char* header = AlignUp(block);
        std::memcpy(header, &m_firstBlock, sizeof(m_firstBlock));
        m_firstBlock = block;
        m_blockEnd = block + blockSize;
        m_nextFree = header + sizeof(char*);
        return AlignUp(m_nextFree);
    }

    // Blocks of the cache; every block taken goes back through
    // GiveBackBlocks, which takes a document's chain from its newest block
    // down to (not including) `end`.
    static HVXSL_API char* TakeBlock(std::size_t size);
    static HVXSL_API void GiveBackBlocks(char* newest, const char* end) noexcept;

    char* m_firstBlock;
    char* m_nextFree;
    char* m_blockEnd;
    alignas(8) char m_staticBlock[StaticBlockSize];
    AllocateHook m_allocate = nullptr;
    ReleaseHook m_release = nullptr;
};

inline XmlNode<char>* XmlMemoryPool::AllocateNode(eXMLEntityType kind)
{
    return new (AllocateAligned(sizeof(XmlNode<char>))) XmlNode<char>(this, kind);
}

inline XmlAttribute<char>* XmlMemoryPool::AllocateAttribute()
{
    return new (AllocateAligned(sizeof(XmlAttribute<char>))) XmlAttribute<char>(this);
}

// One XML tree with the pool of all its nodes and strings. A pointer to the
// document is a pointer to its root node (kind 0). About 64 KiB large: make
// it a local object and never copy it.
template <class Ch>
class HVXSL_API XmlDocument : public XmlNode<Ch>, public XmlMemoryPool {
public:
    // Deepest element nesting a parse accepts; deeper input is a parse error
    // rather than a stack overflow.
    static constexpr unsigned MaxElementDepth = 1000;

    XmlDocument();
    ~XmlDocument();

    // Parses `text` in place up to `end` (one past the last byte), or up to
    // its zero byte when `end` is null. Writes zero bytes after names and
    // values and decoded references over the text, never at or after `end`;
    // the tree points into the text, which must outlive it. The new tree
    // replaces the document's children. Errors go to XmlErrorHandler (throws).
    void Parse(Ch* text, Ch* end = nullptr);

    // The same parse without writing into the text: references stay as
    // written and every name and value is bounded by its size alone.
    void ParseNonDestructive(const Ch* text, const Ch* end = nullptr);

    // The bound of the parse that is running; null otherwise.
    Ch* EndOfInput() const;

private:
    template <bool InPlace> void ParseText(Ch* text, Ch* end);
    template <bool InPlace> XmlNode<Ch>* ParseNode(Ch*& p, unsigned depth);
    template <bool InPlace> XmlNode<Ch>* ParseElement(Ch*& p, unsigned depth);
    Ch* ExpandCharRefs(Ch*& p, const unsigned char* pure);
    void InsertCodedCharacter(unsigned long code, Ch*& out);
    void SkipPast(Ch*& p, const char* terminator, std::size_t size);
    [[noreturn]] static void Error(const char* what, Ch* where);

    Ch* m_endOfInput = nullptr;
};

// Defined after the class, not inline in it: on Windows the library exports
// the one instance, and the compiler exports no inline member of it.
template <class Ch>
XmlDocument<Ch>::XmlDocument() : XmlNode<Ch>(nullptr, eXMLEntity_Document)
{
    this->m_pool = this;
}

template <class Ch>
XmlDocument<Ch>::~XmlDocument()
{
    Clear();
}

template <class Ch>
Ch* XmlDocument<Ch>::EndOfInput() const
{
    return m_endOfInput;
}

extern template class XmlDocument<char>;
