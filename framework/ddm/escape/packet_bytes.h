#pragma once
// Little-endian reads and writes inside an escape packet, each within the span it is given.
// Reads of a place outside the span give 0 (the callers check the sizes first); writes outside
// it do nothing.

#include "framework/ddm/escape/ddm_escape.h"

#include "platform/byte_reader.h"

#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace Zqpf {

struct CPacketHeader
{
    INT32 result = 0;
    WORD commandClass = 0;
    WORD subCommand = 0;
    INT32 value = 0;
    DWORD dataSize = 0;
};

// The header's fields; false when the packet is shorter than the header.
inline bool ReadPacketHeader(std::span<const BYTE> packet, CPacketHeader* header)
{
    CByteReader reader(packet);
    header->result = static_cast<INT32>(reader.U32At(0));
    header->commandClass = reader.U16At(4);
    header->subCommand = reader.U16At(6);
    header->value = static_cast<INT32>(reader.U32At(8));
    header->dataSize = reader.U32At(12);
    return !reader.Failed();
}

inline WORD GetU16(std::span<const BYTE> bytes, UINT64 offset)
{
    CByteReader reader(bytes);
    return reader.U16At(offset);
}

inline DWORD GetU32(std::span<const BYTE> bytes, UINT64 offset)
{
    CByteReader reader(bytes);
    return reader.U32At(offset);
}

template <typename T> void PutLE(std::span<BYTE> bytes, UINT64 offset, T value)
{
    if (offset > bytes.size() || sizeof(T) > bytes.size() - offset) return;
    StoreLittleEndian(bytes.data() + offset, sizeof(T), static_cast<UINT64>(value));
}

inline void PutU16(std::span<BYTE> bytes, UINT64 offset, WORD value)
{
    PutLE(bytes, offset, value);
}
inline void PutU32(std::span<BYTE> bytes, UINT64 offset, DWORD value)
{
    PutLE(bytes, offset, value);
}
inline void PutI32(std::span<BYTE> bytes, UINT64 offset, INT32 value)
{
    PutLE(bytes, offset, static_cast<DWORD>(value));
}

// The text up to the first NUL of `bytes`; false when no NUL lies within them.
inline bool ReadName(std::span<const BYTE> bytes, std::string* name)
{
    const void* nul = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
    if (!nul) return false;
    name->assign(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<size_t>(static_cast<const BYTE*>(nul) - bytes.data()));
    return true;
}

// Appends each text with its NUL and then one more NUL (an empty text ends the list), into
// `out` when it is big enough; the size needed either way.
inline DWORD PutNameList(std::span<BYTE> out, const std::vector<std::string>& names, bool* written)
{
    UINT64 size = 1;
    for (const std::string& name : names) size += name.size() + 1;
    *written = size <= out.size();
    if (*written) {
        size_t at = 0;
        for (const std::string& name : names) {
            std::memcpy(out.data() + at, name.data(), name.size());
            at += name.size();
            out[at++] = 0;
        }
        out[at] = 0;
    }
    return static_cast<DWORD>(size);
}

} // namespace Zqpf
