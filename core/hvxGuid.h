#pragma once

// UUIDs, the chunk pool, endian names and the diagnostic hooks of the core
// library.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hvxCoreExport.h"
#include "hvxSync.h"

// A 16-byte UUID: in RFC 4122 byte order (time_low first, as the text reads)
// on Linux, in the system's UUID layout (three little-endian fields, then
// eight bytes) on Windows. Ordering follows the text on both.
class HVXCORE_API GUIDIdentifier {
public:
    static constexpr size_t sc_size = 16;

    // A newly generated UUID.
    GUIDIdentifier();
    // Parse the canonical 8-4-4-4-12 text (either case); anything else, or
    // null, gives the zero UUID.
    explicit GUIDIdentifier(const char* text);
    explicit GUIDIdentifier(const std::string& text);
    explicit GUIDIdentifier(const wchar_t* text);
    explicit GUIDIdentifier(const std::wstring& text);
    GUIDIdentifier(const GUIDIdentifier& other);
    GUIDIdentifier& operator=(const GUIDIdentifier& other);
    ~GUIDIdentifier();

    std::string ToStringA(bool upperCase) const;
    std::wstring ToStringW(bool upperCase) const;

    // Byte order from the first byte, unsigned.
    bool operator==(const GUIDIdentifier& other) const;
    bool operator!=(const GUIDIdentifier& other) const;
    bool operator<(const GUIDIdentifier& other) const;
    bool operator<=(const GUIDIdentifier& other) const;
    bool operator>(const GUIDIdentifier& other) const;
    bool operator>=(const GUIDIdentifier& other) const;

    bool IsZero() const;
    bool IsIdentity() const { return IsZero(); }

    static const GUIDIdentifier& Zero();
    static const GUIDIdentifier& Identity() { return Zero(); }
    static const std::string& ZeroStrA();
    static const std::string& IdentityStrA() { return ZeroStrA(); }
    static const std::wstring& ZeroStrW();
    static const std::wstring& IdentityStrW() { return ZeroStrW(); }

    // For hash tables keyed by a CRC-32 of the bytes.
    static const unsigned char* Crc32HashPtr(const GUIDIdentifier& id) { return id.m_bytes; }
    static size_t Crc32HashSize(const GUIDIdentifier&) { return sc_size; }

private:
    int Compare(const GUIDIdentifier& other) const;

    unsigned char* m_bytes;
};

// Base of pools that hand out chunks of one fixed size, carved from heap
// blocks. Chunk sizes are rounded up to a multiple of 8 (at least 8) and
// blocks start their chunks on a 16-byte boundary, so every chunk is aligned
// for any object that fits in the size asked for. A pool owns its blocks and
// is not copied. Chunks are not cleared; the pool does not check that a
// released chunk is its own. From several threads, use only the _ts members.
class HVXCORE_API PoolBase {
public:
    PoolBase(const PoolBase&) = delete;
    PoolBase& operator=(const PoolBase&) = delete;
    virtual ~PoolBase();

protected:
    // Throws std::length_error when one block would not fit in memory.
    PoolBase(size_t chunkSize, size_t chunksPerBlock, size_t initialBlocks);

    // Returns every block to the heap; chunks handed out become invalid.
    void FreeBlocks();

    void* AllocateBlock();
    void* AllocateChunk();
    // Null is ignored.
    void ReleaseChunk(void* chunk);

    void* AllocateBlock_ts();
    void* AllocateChunk_ts();
    void ReleaseChunk_ts(void* chunk);

    size_t ChunkSize() const { return m_chunkSize; }
    size_t ChunksPerBlock() const { return m_chunksPerBlock; }

private:
    class LockScope;

    void* m_blocks;
    size_t m_blockSize;
    size_t m_chunkSize;
    size_t m_chunksPerBlock;
    void* m_freeChunks;
    long volatile m_lock;
};

enum eEndianType { UNDETERMINED = 0, LittleEndian = 1, BigEndian = 2 };

// Another value than the three gives the text of UNDETERMINED.
HVXCORE_API const char* eEndianType_ToStringA(eEndianType type);
HVXCORE_API const wchar_t* eEndianType_ToStringW(eEndianType type);

// Assertion hook; this build never calls a handler.
namespace Assert {
enum FailureType { Failure_Assert = 0, Failure_Verify = 1, Failure_Fatal = 2 };
enum FailBehavior { Fail_Halt = 0, Fail_Continue = 1 };
typedef FailBehavior (*Handler)(FailureType type, const char* condition, const char* message, const char* file,
                                int line);

HVXCORE_API void SetHandler(Handler handler);
// Always null here.
HVXCORE_API Handler GetHandler();
}  // namespace Assert

struct HVXCORE_API hvxVersionInfo {
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t build = 0;
    uint16_t revision = 0;
    bool valid = false;
};

struct HVXCORE_API hvxModuleInfo {
    std::wstring moduleName;
    std::wstring modulePath;
    hvxVersionInfo version;
};

namespace SystemUtils {
// Crash dumps are written only by the Windows build; on Linux these do nothing.
class HVXCORE_API CrashDump {
public:
    static void InitializeSystem();
    // Windows: makes the folder (environment references expanded, relative to
    // the current folder) and writes the dumps below it, in
    // Dump\CrashDump_<UTC time>.dmp; a folder that cannot be made keeps the
    // folder set before (none at first: the current folder). Installs, every
    // time, the process's crash filter: it writes a dump for hardware and
    // runtime faults, then hands the exception to the filter it replaced, or
    // ends the process when there was none.
    static void InitializeSystem(const char* dumpFolder);

#if defined(_WIN32)
    // The minidump type of later dumps (MINIDUMP_TYPE bits). By default the
    // stacks and thread information only: a dump of the whole memory would
    // hold the process's passwords and keys.
    static void SetDumpType(unsigned long minidumpType);
    static unsigned long GetDumpType();
#endif
};
}  // namespace SystemUtils

// Appends the modules loaded into the process, with the file version of
// those that carry one, in the Windows build; does nothing on Linux.
HVXCORE_API void PopulateModuleInfo(std::vector<hvxModuleInfo>* modules);

// Logging entry points; the Windows build has them and they do nothing, the
// Linux build has only their state.
class HVXCORE_API Console {
public:
#if defined(_WIN32)
// Each level takes a printf-style format as narrow or wide text.
#define HVX_CONSOLE_LEVELS(LEVEL) \
    LEVEL(Debug) LEVEL(Error) LEVEL(Exception) LEVEL(Info) LEVEL(Profile) LEVEL(Trace) LEVEL(Warning)
#define HVX_CONSOLE_DECLARE(Level)                     \
    static void Level(const char* format, ...);        \
    static void Level(const wchar_t* format, ...);     \
    static void Level(const std::string& format, ...); \
    static void Level(const std::wstring& format, ...);
    HVX_CONSOLE_LEVELS(HVX_CONSOLE_DECLARE)
#undef HVX_CONSOLE_DECLARE

    // Always false.
    static bool ApplicationStopRequested();
    static void StaticInit();
    static void StaticShutdown();
#endif

private:
    static long s_refCount;
    static bool s_initialized;
    static AtomicLock s_threadLock;
};

#if defined(_WIN32)
// Profiling entry points of the Windows build; there is no profiler, so Get()
// is null and the rest does nothing.
class HVXCORE_API ProfilingSystem {
public:
    static ProfilingSystem* Get();
    static void StaticInit();
    static void StaticInit(const std::string& settings);
    static void StaticShutdown();
    static void Flush();
};
#endif
