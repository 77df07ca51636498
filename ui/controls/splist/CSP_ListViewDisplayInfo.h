#pragma once
// The special-pages list: the covers, inserts and exceptions of a job in print order, as the
// sheet's special-pages views show them and as "SpecialPagesSummary" stores them packed.
//
// Lists are process-wide, one per key (key 0 is the sheet's), made on first request under the
// lock of the key table. A list holds its entries (in display order) with their selection, the
// undo copies of the last change, the last operation and the one under way (a dialog open on
// the list), the changed flag that the list view clears when it has shown a change, the list
// view's focused row and the last "NumberInSequence" read.
//
// The packed form: an entry count (32 bits, little-endian), one record per entry (14 bytes a
// cover, 17 an insert, 16 an exception), an end byte 0 and zeros up to 8283 bytes. Option
// keywords are stored as the numbers of their "*Value:" attributes; a keyword without one is
// written as 0 and a number without a keyword reads back as the empty keyword.
//
// The special-page rules are not here: the rule passes and the page rules that would forbid a
// move or an undo refuse nothing, and the entries are added only by loading.
//
// A list is used on the UI thread of the sheet that shows it.

#include "platform/types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class IDataMgr;

// One special page: 1 front cover, 2 back cover, 3 insert, 4 exception. Texts are option
// keywords of the description; lengths are tenths of a millimetre.
class CSPElement
{
public:
    static constexpr INT kFrontCover = 1;
    static constexpr INT kBackCover = 2;
    static constexpr INT kInsert = 3;
    static constexpr INT kException = 4;
    static constexpr INT kSelected = 2;

    CSPElement(INT kind, std::string paperSize, std::string paperColor, std::string paperType,
               std::string units, INT customLength, INT customWidth);
    virtual ~CSPElement();

    virtual INT GetKind() const { return m_kind; }
    // 2 when selected, else 0.
    virtual INT GetSelectState() const { return m_state; }
    virtual void SetSelectState(INT state) { m_state = state; }
    virtual const std::string& GetPaperSize() const { return m_paperSize; }
    virtual const std::string& GetPaperColor() const { return m_paperColor; }
    virtual const std::string& GetPaperType() const { return m_paperType; }
    virtual const std::string& GetUnits() const { return m_units; }
    virtual INT GetCustomLength() const { return m_customLength; }
    virtual INT GetCustomWidth() const { return m_customWidth; }
    // Empty (or -1) for the kinds that do not carry them.
    virtual std::string GetCoverOption() const { return {}; }
    virtual std::string GetPrintingOption() const { return {}; }
    virtual std::string GetInsertOption() const { return {}; }
    virtual std::string GetExceptionDuplex() const { return {}; }
    virtual std::string GetInserter() const { return {}; }
    virtual INT GetInsertQuantity() const { return -1; }
    virtual INT GetInsertPage() const { return -1; }
    virtual INT GetFirstPage() const { return -1; }
    virtual INT GetLastPage() const { return -1; }

    // The summary list's column texts: 0 the pages, 1 the kind, 2 the paper.
    virtual std::u16string GetColumnText(int column, IDataMgr* data) const;
    // False only for an element of the same kind with equal values (the selection aside).
    virtual bool IsDifferent(const CSPElement* other) const;
    virtual std::unique_ptr<CSPElement> Clone() const = 0;

protected:
    virtual std::u16string GetPageText(IDataMgr* data) const = 0;
    virtual std::u16string GetKindText(IDataMgr* data) const = 0;
    virtual std::u16string GetSummary(IDataMgr* data) const = 0;
    // Size, colour and type as the summary shows them; `inserter` for covers and inserts.
    std::u16string PaperText(IDataMgr* data, const std::string& inserter) const;
    bool SameBase(const CSPElement& other) const;

private:
    INT m_kind;
    INT m_state = 0;
    std::string m_paperSize, m_paperColor, m_paperType, m_units;
    INT m_customLength, m_customWidth;
};

class CSP_CoverElement : public CSPElement
{
public:
    // `kind` 1 or 2.
    CSP_CoverElement(std::string coverOption, std::string paperSize, std::string paperColor,
                     std::string paperType, std::string printingOption, std::string inserter,
                     std::string units, INT customLength, INT customWidth, INT kind);
    std::string GetCoverOption() const override { return m_coverOption; }
    std::string GetPrintingOption() const override { return m_printingOption; }
    std::string GetInserter() const override { return m_inserter; }
    bool IsDifferent(const CSPElement* other) const override;
    std::unique_ptr<CSPElement> Clone() const override;

protected:
    std::u16string GetPageText(IDataMgr* data) const override;
    std::u16string GetKindText(IDataMgr* data) const override;
    std::u16string GetSummary(IDataMgr* data) const override;

private:
    std::string m_coverOption, m_printingOption, m_inserter;
};

class CSP_InsertElement : public CSPElement
{
public:
    // `page` 0 for an insert before the first page.
    CSP_InsertElement(std::string insertOption, std::string paperSize, std::string paperColor,
                      std::string paperType, std::string inserter, std::string units, INT quantity, INT page,
                      INT customLength, INT customWidth);
    std::string GetInsertOption() const override { return m_insertOption; }
    std::string GetInserter() const override { return m_inserter; }
    INT GetInsertQuantity() const override { return m_quantity; }
    INT GetInsertPage() const override { return m_page; }
    INT GetFirstPage() const override { return m_page; }
    bool IsDifferent(const CSPElement* other) const override;
    std::unique_ptr<CSPElement> Clone() const override;

protected:
    std::u16string GetPageText(IDataMgr* data) const override;
    std::u16string GetKindText(IDataMgr* data) const override;
    std::u16string GetSummary(IDataMgr* data) const override;

private:
    std::string m_insertOption, m_inserter;
    INT m_quantity, m_page;
};

class CSP_ExceptionElement : public CSPElement
{
public:
    CSP_ExceptionElement(std::string paperSize, std::string paperColor, std::string paperType,
                         std::string duplex, std::string units, INT firstPage, INT lastPage, INT customLength,
                         INT customWidth);
    std::string GetExceptionDuplex() const override { return m_duplex; }
    INT GetFirstPage() const override { return m_firstPage; }
    INT GetLastPage() const override { return m_lastPage; }
    bool IsDifferent(const CSPElement* other) const override;
    std::unique_ptr<CSPElement> Clone() const override;

protected:
    std::u16string GetPageText(IDataMgr* data) const override;
    std::u16string GetKindText(IDataMgr* data) const override;
    std::u16string GetSummary(IDataMgr* data) const override;

private:
    std::string m_duplex;
    INT m_firstPage, m_lastPage;
};

// The text of a custom size in `units` ("Millimeter", "Inches", "Point"; anything else gives
// the empty text), with the decimal separator of "DecimalComma".
std::u16string FormatSPCustomSize(INT width, INT length, const std::string& units, IDataMgr* data);
// "(n)" with the "NumberInSequence" value for the tab stocks, else empty.
std::u16string FormatSequenceSuffix(IDataMgr* data, const std::string& paperType);
// The tab stocks: "Tab1" to "Tab4", "Tab1Exception", "Tab2Exception".
bool IsTabPaperType(const std::string& paperType);

class CSP_ListViewDisplayInfo
{
public:
    // Operation codes of the last and the pending operation.
    static constexpr INT kOpNone = 0;
    static constexpr INT kOpAddCovers = 1;
    static constexpr INT kOpAddInserts = 2;
    static constexpr INT kOpAddExceptions = 3;
    static constexpr INT kOpEdit = 4;
    static constexpr INT kOpDelete = 5;
    static constexpr INT kOpDeleteAll = 6;
    static constexpr INT kOpUndo = 7;
    static constexpr INT kOpMove = 8;
    // GetSelectionKind of nothing selected or of mixed kinds.
    static constexpr INT kKindMixed = 5;
    // Inserts and exceptions a list holds at most.
    static constexpr size_t kMaxInserts = 250;
    static constexpr size_t kMaxExceptions = 250;
    // The size of the packed list, whatever it holds.
    static constexpr DWORD kPackedSize = 8283;

    CSP_ListViewDisplayInfo();
    virtual ~CSP_ListViewDisplayInfo();
    CSP_ListViewDisplayInfo(const CSP_ListViewDisplayInfo&) = delete;
    CSP_ListViewDisplayInfo& operator=(const CSP_ListViewDisplayInfo&) = delete;

    // Reloads the list from "SpecialPagesSummary" and "NumberInSequence". Packed data equal to
    // what the list holds keeps the list, its selection and its undo copies; other data replace
    // the entries (none when the data do not hold together), select the first, set
    // "CoverOptions" as DeleteSelected does and mark the list changed. True.
    virtual bool LoadFromModel(IDataMgr* data);
    // The packed list in the list's own buffer (valid until the next call or Reset); `size`
    // receives 8283.
    virtual const BYTE* PackList(DWORD* size);
    // Forgets the packed data and every entry of both lists; no operation, not changed.
    virtual void Reset();
    // Reads "NumberInSequence"; true when it differs from the value kept (which it replaces).
    virtual bool UpdateNumberInSequence(IDataMgr* data);

    virtual bool HasElements() const { return !m_entries.empty(); }
    virtual bool HasSelection() const;
    virtual bool IsListChanged() const { return m_changed; }
    virtual INT GetLastOperation() const { return m_lastOperation; }
    virtual INT GetPendingOperation() const { return m_pendingOperation; }
    // The first selected entry's kind while every other selected entry has it (both covers
    // count as one kind), else 5; 5 when nothing is selected. `count` (may be null) receives
    // the number of selected entries.
    virtual INT GetSelectionKind(INT* count) const;
    virtual bool HasEditableSelection() const;
    virtual bool CanAddInsert() const;
    virtual bool CanAddException() const;
    virtual bool CanMoveSelectionUp(IDataMgr* data) const;
    virtual bool CanMoveSelectionDown(IDataMgr* data) const;
    virtual bool CanUndo(IDataMgr* data) const;

    virtual void SetLastOperation(INT code) { m_lastOperation = code; }
    virtual void SetPendingOperation(INT code) { m_pendingOperation = code; }
    virtual void SetListChanged(bool changed)
    {
        m_changed = changed;
        if (changed) ++m_revision;
    }
    // False when nothing is selected; otherwise the undo list takes copies of the entries, the
    // selected ones go, the first remaining entry after the focused row (else the last) is
    // selected, "CoverOptions" follows the first entry and the "Both" covers are linked.
    virtual bool DeleteSelected(IDataMgr* data);
    // False when the list is empty; otherwise every entry moves into the undo list (emptied
    // first) and the list is marked changed.
    virtual bool DeleteAll(IDataMgr* data);
    // Every selected entry one place towards the first (last) row, behind undo copies. True.
    virtual bool MoveSelectionUp();
    virtual bool MoveSelectionDown();
    // False after no operation or after an undo; otherwise the undo copies come back (after an
    // add the entry before the added one is selected), the covers are linked and "CoverOptions"
    // follows. True.
    virtual bool Undo(IDataMgr* data);
    // A list that begins with a front cover and ends with a back cover made under "Both":
    // either one selected selects the other.
    virtual void LinkBothCoverSelection();

    const std::vector<std::unique_ptr<CSPElement>>& GetElements() const { return m_entries; }
    size_t GetElementCount() const { return m_entries.size(); }
    CSPElement* GetElement(size_t index) const
    {
        return index < m_entries.size() ? m_entries[index].get() : nullptr;
    }
    // Counts the changes: a view that showed another revision shows the list again, also when
    // another view cleared the changed flag.
    UINT64 GetRevision() const { return m_revision; }
    INT GetFocusedRow() const { return m_focusedRow; }
    void SetFocusedRow(INT row) { m_focusedRow = row; }
    INT GetNumberInSequence() const { return m_numberInSequence; }
    // Fills the code tables from the options' "*Value:" attributes.
    void LoadOptionCodes(IDataMgr* data);

protected:
    using CCodeTable = std::map<UINT, std::string>;
    // The undo list becomes copies of the entries.
    void SaveUndo();
    void WriteCoverOptions(IDataMgr* data);
    static UINT FindCode(const CCodeTable& table, const std::string& keyword);
    static std::string FindName(const CCodeTable& table, UINT code);

    std::vector<std::unique_ptr<CSPElement>> m_entries;
    std::vector<std::unique_ptr<CSPElement>> m_undo;
    INT m_lastOperation = kOpNone;
    INT m_pendingOperation = kOpNone;
    bool m_changed = false;
    UINT64 m_revision = 0;
    INT m_focusedRow = 0;
    INT m_numberInSequence = 1;
    std::vector<BYTE> m_packed; // empty until loaded or packed
    CCodeTable m_coverOptions, m_paperSizes, m_paperColors, m_paperTypes, m_printingOptions, m_insertOptions,
        m_duplex, m_inserter, m_units;
};

// The list of `key`, made on first request; it lives until the process ends.
CSP_ListViewDisplayInfo* GetSPDisplayInfo(INT key);
// A view that shows the list of `key` comes and goes: the list is emptied (Reset) when the last
// of its views goes. Counted under the lock of the lists, so views on several UI threads never
// empty a list that another view still shows. Attach answers the list.
CSP_ListViewDisplayInfo* AttachSPView(INT key);
void DetachSPView(INT key);

// The special-pages constraint manager: the options of five special-page features that the
// rules dim or hide while the covers, inserts and exceptions dialogs are open ("CoverOptions",
// "CoverPrintingOptions", "ExceptionDuplex", "SPPaperSize", "SPPaperType"), so that the list
// can tell which of its pages use one. One manager per process, made at the first GetInstance
// and destroyed (its lists emptied) at process exit; used from the UI thread only.
//
// EvaluateWithDialogsOpen sets "IsOpenAddCoversDialog", "IsOpenAddInsertsDialog" and
// "IsOpenAddExceptionsDialog" to "True", runs the four passes in their order (the second does
// nothing) and puts the three values back as they were read. The passes' step that asks the
// rules for a feature's options, and the test of an element against the lists, come with the
// special pages; until then the lists stay empty and IsElementConstrained answers false.
//
// The virtual operations keep their order: the rule test, the destructor, the four passes, the
// step they share.
class CSPConstraintMgr
{
public:
    static CSPConstraintMgr* GetInstance();

    CSPConstraintMgr() = default;
    CSPConstraintMgr(const CSPConstraintMgr&) = delete;
    CSPConstraintMgr& operator=(const CSPConstraintMgr&) = delete;

    // Whether a value of `element` is in the matching list.
    virtual bool IsElementConstrained(IDataMgr* data, const CSPElement* element) const;
    virtual ~CSPConstraintMgr();
    virtual void CollectCoverOptions(IDataMgr* data);
    virtual void EmptyPass(IDataMgr* data);
    virtual void CollectExceptionOptions(IDataMgr* data);
    virtual void CollectPaperOptions(IDataMgr* data);
    // Appends to `target` the options of `feature` that the rules dim or hide.
    virtual void CollectConstrainedOptions(IDataMgr* data, const std::string& feature,
                                           std::vector<std::string>& target);

    // See above; the lists are rebuilt from empty.
    void EvaluateWithDialogsOpen(IDataMgr* data);

    const std::vector<std::string>& CoverOptions() const { return m_coverOptions; }
    const std::vector<std::string>& CoverPrintingOptions() const { return m_coverPrintingOptions; }
    const std::vector<std::string>& ExceptionDuplexOptions() const { return m_exceptionDuplexOptions; }
    const std::vector<std::string>& PaperSizes() const { return m_paperSizes; }
    const std::vector<std::string>& PaperTypes() const { return m_paperTypes; }

protected:
    std::vector<std::string> m_coverOptions;
    std::vector<std::string> m_coverPrintingOptions;
    std::vector<std::string> m_exceptionDuplexOptions;
    std::vector<std::string> m_paperSizes;
    std::vector<std::string> m_paperTypes;
};

// The capability lists that the special-page rules read, for one pass.
struct CSPCapabilityLists
{
    std::map<std::string, std::vector<std::string>> lists;
};
void LoadSPCapabilityLists(CSPCapabilityLists& lists, IDataMgr* data);
// Runs the rules over every entry of the sheet's list.
void EvaluateSPConstraints(const CSPCapabilityLists& lists);

} // namespace Zqpf
