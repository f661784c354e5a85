#pragma once

// Replaces, for the life of the object, one function that a DLL of the
// build imports from a system DLL: the entry of the importing module's
// import address table is pointed at a stand-in. The tests use it where
// Wine never gives the answer a case needs (a status, an error, a refused
// option); everything else still goes to the real system function, which
// Original() returns.

#include <windows.h>

#include <cstring>

namespace hvx::test {

class ImportPatch {
public:
    ImportPatch(const wchar_t* importer, const char* exporter, const char* function, void* standIn)
    {
        const HMODULE module = GetModuleHandleW(importer);
        if (!module)
            return;
        auto* base = reinterpret_cast<unsigned char*>(module);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (directory.VirtualAddress == 0)
            return;
        for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
             entry->Name != 0; ++entry) {
            if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), exporter) != 0)
                continue;
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
            const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
                base + (entry->OriginalFirstThunk ? entry->OriginalFirstThunk : entry->FirstThunk));
            for (size_t i = 0; names[i].u1.AddressOfData != 0; ++i) {
                if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal))
                    continue;
                const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0)
                    continue;
                m_slot = reinterpret_cast<void**>(&slots[i].u1.Function);
                m_original = *m_slot;
                Write(standIn);
                return;
            }
        }
    }
    ~ImportPatch()
    {
        if (m_slot)
            Write(m_original);
    }
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    bool Active() const { return m_slot != nullptr; }
    // The real function, to be called through a pointer of its own type.
    void* Original() const { return m_original; }

private:
    void Write(void* target)
    {
        DWORD old = 0;
        VirtualProtect(m_slot, sizeof(void*), PAGE_READWRITE, &old);
        *m_slot = target;
        VirtualProtect(m_slot, sizeof(void*), old, &old);
    }

    void** m_slot = nullptr;
    void* m_original = nullptr;
};

}  // namespace hvx::test
