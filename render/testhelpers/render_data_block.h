#pragma once
// A render data block as the UI plug-in lays it out for the renderer: the head (-2, 12,
// 0x00010000, the item count, the items' size), each item (id, size, data padded with zeros to
// 4 bytes) in the order added, and the end (-1, 0). For the tests that hand the renderer the
// job's data by escape, by file or through the spooled pages.

#include "framework/jobheader/CJobInfo.h"

#include "platform/types.h"

#include <cstring>
#include <string>
#include <vector>

namespace plvrendertest {

class CRenderDataBlock
{
public:
    CRenderDataBlock& Add(LONG id, const std::vector<BYTE>& data)
    {
        m_items.push_back({id, data});
        return *this;
    }
    // A settings list of "name", "option" pairs, each text ended by a zero, one more zero after.
    CRenderDataBlock& AddSettings(const std::vector<std::pair<std::string, std::string>>& pairs)
    {
        std::vector<BYTE> list;
        for (const auto& [name, option] : pairs) {
            list.insert(list.end(), name.begin(), name.end());
            list.push_back(0);
            list.insert(list.end(), option.begin(), option.end());
            list.push_back(0);
        }
        list.push_back(0);
        return Add(8193, list);
    }
    // The serialised job-information record.
    CRenderDataBlock& AddJobInfo(const Zqpf::CJobInfo& info)
    {
        std::vector<BYTE> record(info.GetSerializedSize());
        record.resize(info.Serialize(record.data(), record.size()));
        return Add(4098, record);
    }
    std::vector<BYTE> Bytes() const
    {
        std::vector<BYTE> items;
        for (const auto& [id, data] : m_items) {
            Put(items, static_cast<DWORD>(id));
            Put(items, static_cast<DWORD>(data.size()));
            items.insert(items.end(), data.begin(), data.end());
            items.resize((items.size() + 3) & ~size_t(3), 0);
        }
        std::vector<BYTE> block;
        Put(block, static_cast<DWORD>(-2));
        Put(block, 12);
        Put(block, 0x00010000);
        Put(block, static_cast<DWORD>(m_items.size()));
        Put(block, static_cast<DWORD>(items.size()));
        block.insert(block.end(), items.begin(), items.end());
        Put(block, static_cast<DWORD>(-1));
        Put(block, 0);
        return block;
    }

private:
    static void Put(std::vector<BYTE>& to, DWORD value)
    {
        const size_t at = to.size();
        to.resize(at + 4);
        std::memcpy(to.data() + at, &value, 4);
    }
    std::vector<std::pair<LONG, std::vector<BYTE>>> m_items;
};

} // namespace plvrendertest
