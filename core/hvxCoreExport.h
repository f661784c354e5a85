#pragma once

// Symbol export for the shared libraries of the toolkit. Every library builds
// with hidden visibility and marks what other deliverables import by name.
#if defined(_WIN32)
#define HVX_DLL_EXPORT __declspec(dllexport)
#define HVX_DLL_IMPORT __declspec(dllimport)
#else
#define HVX_DLL_EXPORT __attribute__((visibility("default")))
#define HVX_DLL_IMPORT __attribute__((visibility("default")))
#endif

#ifdef hvxCore_EXPORTS
#define HVXCORE_API HVX_DLL_EXPORT
#else
#define HVXCORE_API HVX_DLL_IMPORT
#endif
