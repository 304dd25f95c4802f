// The few Win32 names the OpenCL layer uses, for its native fuzz build: no
// library is ever loaded there (the runtime comes through the resolver).
#pragma once

typedef void* HMODULE;
typedef void* FARPROC;

inline HMODULE LoadLibraryA(const char*) { return nullptr; }
inline int FreeLibrary(HMODULE) { return 1; }
inline FARPROC GetProcAddress(HMODULE, const char*) { return nullptr; }
