#pragma once
// The processor of the machine, as GetSystemInfo and GetNativeSystemInfo describe it.
//
// The processor architecture is the setting "ProcessorArchitecture" (platform/settings.h;
// environment PLV_PROCESSORARCHITECTURE): "x86", "AMD64", "ARM" or "ARM64" (ASCII case ignored),
// or the number of a PROCESSOR_ARCHITECTURE_ value; default: the host's own processor. The
// process is native, so both calls answer alike. The page size and processor count are the
// host's. Both functions are also reachable by name from "kernel32.dll".

#include "platform/types.h"

inline constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
inline constexpr WORD PROCESSOR_ARCHITECTURE_ARM = 5;
inline constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
inline constexpr WORD PROCESSOR_ARCHITECTURE_ARM64 = 12;
inline constexpr WORD PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;

struct SYSTEM_INFO
{
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;

void GetSystemInfo(LPSYSTEM_INFO info);
void GetNativeSystemInfo(LPSYSTEM_INFO info);
