#pragma once
// Test support for the settings-interface escape: packets built byte by byte as the sending
// library builds them (the 16-byte header, then the data), their answers read back field by
// field, setting tables, and the sample printer given a default DEVMODE of its own (the public
// part, a core part, the plug-in part with the description's defaults) as its global default,
// which a session's confirm copies.

#include "framework/ddm/testhelpers/ddm_models.h"

#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace plvtest {

// Little-endian bytes of a value.
inline void AppendLE(std::vector<BYTE>& bytes, UINT64 value, int size)
{
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
}

inline UINT64 ReadLE(const std::vector<BYTE>& bytes, size_t offset, int size)
{
    UINT64 value = 0;
    for (int i = size; i-- > 0;) value = (value << 8) | bytes.at(offset + size_t(i));
    return value;
}

// A packet: Result -10 as the sender sets it, class, sub-command, value, DataSize, then `data`.
// `dataSize` is the DataSize field (the data's size unless given), which may differ from what
// follows, as a sender's word may.
inline std::vector<BYTE> Packet(WORD commandClass, WORD subCommand, INT32 value, const std::vector<BYTE>& data = {},
                                std::optional<DWORD> dataSize = std::nullopt)
{
    std::vector<BYTE> packet;
    AppendLE(packet, static_cast<DWORD>(-10), 4);
    AppendLE(packet, commandClass, 2);
    AppendLE(packet, subCommand, 2);
    AppendLE(packet, static_cast<DWORD>(value), 4);
    AppendLE(packet, dataSize.value_or(static_cast<DWORD>(data.size())), 4);
    packet.insert(packet.end(), data.begin(), data.end());
    return packet;
}

// A get packet with `room` zero bytes of data area.
inline std::vector<BYTE> GetPacket(WORD subCommand, INT32 value, DWORD room)
{
    return Packet(2, subCommand, value, std::vector<BYTE>(room, 0));
}

inline INT32 ResultOf(const std::vector<BYTE>& packet)
{
    return static_cast<INT32>(ReadLE(packet, 0, 4));
}

inline DWORD DataSizeOf(const std::vector<BYTE>& packet)
{
    return static_cast<DWORD>(ReadLE(packet, 12, 4));
}

inline std::vector<BYTE> DataOf(const std::vector<BYTE>& packet)
{
    return std::vector<BYTE>(packet.begin() + 16, packet.end());
}

// NUL-terminated texts of a list, up to its empty text.
inline std::vector<std::string> NamesOf(const std::vector<BYTE>& data)
{
    std::vector<std::string> names;
    size_t at = 0;
    while (at < data.size() && data[at] != 0) {
        const size_t end = std::find(data.begin() + at, data.end(), BYTE(0)) - data.begin();
        names.emplace_back(reinterpret_cast<const char*>(data.data()) + at, end - at);
        at = end + 1;
    }
    return names;
}

// Texts, each with its NUL, then the empty text.
inline std::vector<BYTE> NameList(const std::vector<std::string>& names, bool terminated = true)
{
    std::vector<BYTE> data;
    for (const std::string& name : names) {
        data.insert(data.end(), name.begin(), name.end());
        data.push_back(0);
    }
    if (terminated) data.push_back(0);
    return data;
}

// One entry of a setting table to build.
struct CTableEntry
{
    WORD id;
    WORD type;                 // 1 integer, 2 text, 3 LOGFONT
    std::vector<BYTE> value;   // its bytes
    std::optional<DWORD> offset; // the entry's Offset when it is not the running one
};

inline CTableEntry IntEntry(WORD id, INT32 value)
{
    std::vector<BYTE> bytes;
    AppendLE(bytes, static_cast<DWORD>(value), 4);
    return {id, 1, bytes, std::nullopt};
}

inline CTableEntry TextEntry(WORD id, const std::string& text, size_t size)
{
    std::vector<BYTE> bytes(text.begin(), text.end());
    bytes.resize(size, 0);
    return {id, 2, bytes, std::nullopt};
}

// Count, reserved 0, DataSize, the entries, the value area.
inline std::vector<BYTE> SettingTable(const std::vector<CTableEntry>& entries)
{
    std::vector<BYTE> table;
    std::vector<BYTE> values;
    AppendLE(table, entries.size(), 2);
    AppendLE(table, 0, 2);
    size_t valueSize = 0;
    for (const CTableEntry& entry : entries) valueSize += entry.value.size();
    AppendLE(table, valueSize, 4);
    for (const CTableEntry& entry : entries) {
        AppendLE(table, entry.id, 2);
        AppendLE(table, entry.type, 2);
        AppendLE(table, entry.value.size(), 4);
        AppendLE(table, entry.offset.value_or(static_cast<DWORD>(values.size())), 4);
        values.insert(values.end(), entry.value.begin(), entry.value.end());
    }
    table.insert(table.end(), values.begin(), values.end());
    return table;
}

// A setting table read back: each interface identifier with its type, size and value bytes.
struct CReadEntry
{
    WORD type;
    DWORD size;
    std::vector<BYTE> value;
};
inline std::map<WORD, CReadEntry> ReadTable(const std::vector<BYTE>& table)
{
    std::map<WORD, CReadEntry> entries;
    const WORD count = static_cast<WORD>(ReadLE(table, 0, 2));
    const size_t values = 8 + 12 * size_t(count);
    for (WORD i = 0; i < count; ++i) {
        const size_t at = 8 + 12 * size_t(i);
        const WORD id = static_cast<WORD>(ReadLE(table, at, 2));
        CReadEntry entry{static_cast<WORD>(ReadLE(table, at + 2, 2)), static_cast<DWORD>(ReadLE(table, at + 4, 4)), {}};
        const size_t offset = values + size_t(ReadLE(table, at + 8, 4));
        entry.value.assign(table.begin() + offset, table.begin() + offset + entry.size);
        entries.emplace(id, std::move(entry));
    }
    return entries;
}

inline INT32 IntOf(const CReadEntry& entry)
{
    return static_cast<INT32>(ReadLE(entry.value, 0, 4));
}

// Stores a DEVMODE of the sample printer with the description's defaults as its global default
// (the plug-in part made as a new DEVMODE's is, a core part of 16 bytes as CSampleDdm lays it).
inline ::testing::AssertionResult StoreSampleDefaultDevmode()
{
    CSampleDdm sample;
    if (auto built = sample.Build(); !built) return built;
    PRINTER_INFO_8W info{sample.Devmode()};
    if (!SetPrinterW(sample.Printer(), 8, reinterpret_cast<LPBYTE>(&info), 0))
        return ::testing::AssertionFailure() << "SetPrinterW 8: " << GetLastError();
    return ::testing::AssertionSuccess();
}

} // namespace plvtest
