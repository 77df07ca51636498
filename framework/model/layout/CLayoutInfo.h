#pragma once
// CLayoutInfo: one layout item of the description, as the layout handler indexes it: its
// entry, the item it stands in (none at the top level), its row of the layout type table and
// its name (the entry's value). The parent and the row are borrowed: the handler owns every
// item, the table is static.

#include "framework/description/CDxdEntryHandle.h"
#include "framework/description/layout_types.h"

#include <string>

namespace Zqpf {

class CLayoutInfo
{
public:
    CLayoutInfo(const CDxdEntryHandle& entry, const CLayoutInfo* parent, const CLayoutType* row,
                std::string name)
        : m_entry(entry), m_parent(parent), m_row(row), m_name(std::move(name))
    {
    }
    virtual ~CLayoutInfo() = default;

    virtual const CLayoutType* GetTypeRow() const { return m_row; }
    virtual const std::string& GetName() const { return m_name; }

    const CDxdEntryHandle& GetEntry() const { return m_entry; }
    const CLayoutInfo* GetParent() const { return m_parent; }

private:
    CDxdEntryHandle m_entry;
    const CLayoutInfo* m_parent;
    const CLayoutType* m_row;
    std::string m_name;
};

} // namespace Zqpf
