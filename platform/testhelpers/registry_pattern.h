#pragma once
// The bytes that the registry writer process writes, so that a reader can tell a whole value
// from a torn or mixed one: writer id, index, then bytes that depend on both.

#include "platform/types.h"

#include <cstring>
#include <vector>

inline std::vector<BYTE> RegistryWriterPattern(int writer, int index, size_t size)
{
    std::vector<BYTE> out(size < 8 ? 8 : size);
    const INT32 w = writer, i = index;
    std::memcpy(out.data(), &w, 4);
    std::memcpy(out.data() + 4, &i, 4);
    for (size_t k = 8; k < out.size(); ++k) out[k] = static_cast<BYTE>((writer * 131 + index * 7 + k) & 0xFF);
    return out;
}
