#pragma once
// CDdmAdpt_MultiIDs: the base of the table-driven adapters: one feature, up to three setting
// identifiers, and a table that gives for each option one integer per identifier.
//
// The table (a header with the feature and the identifiers, and the rows) is static data that
// the adapter's creator hands over with SetTable right after construction; until then every
// table operation fails. The adapter lists the first identifier, then the second and the third
// when they are not 0.
//
// - GetIntValue: the row of the feature's current option in the DEVMODE (the first row of that
//   option), its column of the identifier. E_FAIL without a table, when the option cannot be
//   read, has no row or the identifier is none of the three.
// - GetValueList: the column of the identifier, row by row, each value once; appended to the
//   list (not cleared); true when it appended a value.
// - WriteTableValue (the subclasses' SetIntValue uses it): writes the option of the first row
//   whose column of the identifier holds the value, so that a value several rows share selects
//   the earliest of them; E_FAIL when no row holds it.

#include "framework/ddm/CDdmAdapter.h"

#include <cstddef>
#include <list>

namespace Zqpf {

struct CDdmTableHeader
{
    const char* feature;
    WORD ids[3]; // 0: none
};

struct CDdmTableRow
{
    const char* option;
    INT values[3]; // the value of each identifier
};

struct CDdmTable
{
    const CDdmTableHeader* header;
    const CDdmTableRow* rows;
    size_t rowCount;
};

class CDdmAdpt_MultiIDs : public CDdmAdapter
{
public:
    explicit CDdmAdpt_MultiIDs(CDeviceModelMgr* manager);
    ~CDdmAdpt_MultiIDs() override;

    // The table, static data that outlives the adapter.
    void SetTable(const CDdmTable& table);

    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;

protected:
    HRESULT WriteTableValue(DEVMODEW* devmode, DWORD size, WORD id, INT value);
    // The column of `id` (0 to 2), or -1 when it is none of the table's identifiers.
    int ColumnOf(WORD id) const;
    const char* Feature() const { return m_header ? m_header->feature : ""; }

    const CDdmTableHeader* m_header = nullptr;
    const CDdmTableRow* m_rows = nullptr;
    size_t m_rowCount = 0;
};

} // namespace Zqpf
