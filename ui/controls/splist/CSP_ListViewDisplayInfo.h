#pragma once
// The special-pages list: the covers, inserts and exceptions of a job in print order, as the
// sheet's special-pages views show them and as "SpecialPagesSummary" stores them packed.
//
// Lists are process-wide, one per key (key 0 is the sheet's), made on first request under the
// lock of the key table. What stands here is what the defaults reset of the dialogs uses: the
// entries with their undo copies, the last operation, the changed flag, deleting them all and
// the packed form (an entry count, the entries' records, an end byte, 8283 bytes in all). The
// entries themselves, their records and the list's loading come with the special pages; until
// then a list holds no entries, so its packed form is an empty list.
//
// A list is used on the UI thread of the sheet that shows it.

#include "platform/types.h"

#include <map>
#include <memory>
#include <vector>

namespace Zqpf {

class IDataMgr;

// One special page: 1 front cover, 2 back cover, 3 insert, 4 exception.
class CSPElement
{
public:
    virtual ~CSPElement() = default;
    virtual INT GetKind() const = 0;
    // 2 when selected, else 0.
    virtual INT GetSelectState() const = 0;
    virtual void SetSelectState(INT state) = 0;
};

class CSP_ListViewDisplayInfo
{
public:
    // Operation codes of the last and the pending operation.
    static constexpr INT kOpNone = 0;
    static constexpr INT kOpDeleteAll = 6;
    // The size of the packed list, whatever it holds.
    static constexpr DWORD kPackedSize = 8283;

    virtual ~CSP_ListViewDisplayInfo();

    // False when the list is empty; otherwise every entry moves into the undo list (emptied
    // first) and the list is marked changed.
    virtual bool DeleteAll(IDataMgr* data);
    virtual void SetLastOperation(INT code) { m_lastOperation = code; }
    virtual INT GetLastOperation() const { return m_lastOperation; }
    virtual void SetListChanged(bool changed) { m_changed = changed; }
    virtual bool IsListChanged() const { return m_changed; }
    virtual bool HasElements() const { return !m_entries.empty(); }
    // The packed list in the list's own buffer (valid until the next call); `size` receives 8283.
    virtual const BYTE* PackList(DWORD* size);

protected:
    std::vector<std::unique_ptr<CSPElement>> m_entries;
    std::vector<std::unique_ptr<CSPElement>> m_undo;
    INT m_lastOperation = kOpNone;
    bool m_changed = false;
    std::vector<BYTE> m_packed;
};

// The list of `key`, made on first request; it lives until the process ends.
CSP_ListViewDisplayInfo* GetSPDisplayInfo(INT key);

} // namespace Zqpf
