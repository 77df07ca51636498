/*
 * Translates between the option text of one feature and the integers that a static table gives for
 * it. Both directions pick a column with ColumnOf and scan the rows from the top, so the order of
 * the rows decides which of several matches wins. The option itself is read and written through
 * the base class.
 */
#include "framework/ddm/CDdmAdpt_MultiIDs.h"

#include "platform/errors.h"

#include <algorithm>
#include <list>

namespace Zqpf {

CDdmAdpt_MultiIDs::CDdmAdpt_MultiIDs(CDeviceModelMgr* manager) : CDdmAdapter(manager, kDdmTypeChoice, 0) {}

CDdmAdpt_MultiIDs::~CDdmAdpt_MultiIDs() = default;

void CDdmAdpt_MultiIDs::SetTable(const CDdmTable& table)
{
    m_header = table.header;
    m_rows = table.rows;
    m_rowCount = table.rowCount;
}

int CDdmAdpt_MultiIDs::ColumnOf(WORD id) const
{
    // Unused columns hold 0, so without this test an identifier of 0 would match one of them and
    // pass as a valid column.
    if (!m_header || id == 0) return -1;
    for (int column = 0; column < 3; ++column)
        if (m_header->ids[column] == id) return column;
    return -1;
}

void CDdmAdpt_MultiIDs::AppendSupportedIds(std::list<WORD>& ids)
{
    if (!m_header) return;
    ids.push_back(m_header->ids[0]);
    for (int column = 1; column < 3; ++column)
        if (m_header->ids[column] != 0) ids.push_back(m_header->ids[column]);
}

HRESULT CDdmAdpt_MultiIDs::GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value)
{
    if (!m_header || !m_rows || !value) return E_FAIL;
    std::string option;
    if (ReadOption(devmode, size, m_header->feature, option) != S_OK) return E_FAIL;
    const int column = ColumnOf(id);
    if (column < 0) return E_FAIL;
    for (size_t i = 0; i < m_rowCount; ++i) {
        if (option != m_rows[i].option) continue;
        *value = m_rows[i].values[column];
        return S_OK;
    }
    return E_FAIL;
}

HRESULT CDdmAdpt_MultiIDs::WriteTableValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    if (!m_header || !m_rows) return E_FAIL;
    const int column = ColumnOf(id);
    if (column < 0) return E_FAIL;
    // With rows A=1, B=2, C=2 in this column, the value 2 writes option B.
    for (size_t i = 0; i < m_rowCount; ++i)
        if (m_rows[i].values[column] == value)
            return WriteOption(devmode, size, m_header->feature, m_rows[i].option);
    return E_FAIL;
}

bool CDdmAdpt_MultiIDs::GetValueList(WORD id, std::list<INT32>& values)
{
    if (!m_header || !m_rows) return false;
    const int column = ColumnOf(id);
    if (column < 0) return false;
    bool appended = false;
    for (size_t i = 0; i < m_rowCount; ++i) {
        const INT value = m_rows[i].values[column];
        // The search also covers what the caller already had in the list, so when all values of
        // the column are there beforehand, nothing is appended and the result is false.
        if (std::find(values.begin(), values.end(), value) != values.end()) continue;
        values.push_back(value);
        appended = true;
    }
    return appended;
}

} // namespace Zqpf
