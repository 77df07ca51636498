#pragma once
// What the library's two back ends share when they read a printer from the spooler: a printer
// handle closed on every path, and the two-call read of one information level (ask the size,
// then read into a buffer of that size).

#include "platform/spooler.h"
#include "platform/types.h"

#include <vector>

namespace plvddm {

struct CPrinter
{
    HANDLE handle = nullptr;
    CPrinter() = default;
    CPrinter(const CPrinter&) = delete;
    CPrinter& operator=(const CPrinter&) = delete;
    ~CPrinter()
    {
        if (handle) ClosePrinter(handle);
    }
};

// One level of the printer's information or driver information that `read(buffer, size,
// needed)` gives, or empty when the size query names nothing or the second read fails.
template <typename Read> std::vector<BYTE> ReadLevel(Read read)
{
    DWORD needed = 0;
    read(nullptr, 0, &needed);
    if (needed == 0) return {};
    std::vector<BYTE> buffer(needed, 0);
    if (!read(buffer.data(), needed, &needed)) return {};
    return buffer;
}

} // namespace plvddm
