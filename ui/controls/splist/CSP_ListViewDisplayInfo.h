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
// Elements come into a list by loading and through the add and update operations of the covers,
// inserts and exceptions dialogs, which keep the list in print order and within its limits.
//
// A list is used on the UI thread of the sheet that shows it.

#include "framework/ddm/special_page_records.h"

#include "platform/types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class IDataMgr;

// One special page: 1 front cover, 2 back cover, 3 insert, 4 exception. Texts are option
// keywords of the description; lengths are tenths of a millimetre. The virtual operations keep
// their order; the setters of values a kind does not carry do nothing.
class CSPElement
{
public:
    static constexpr INT kFrontCover = 1;
    static constexpr INT kBackCover = 2;
    static constexpr INT kInsert = 3;
    static constexpr INT kException = 4;
    static constexpr INT kSelected = 2;

    CSPElement(std::string paperSize, std::string paperColor, std::string paperType, std::string units,
               INT customLength, INT customWidth, INT kind, INT state);
    virtual ~CSPElement();

    virtual INT GetKind() const { return m_kind; }
    // Empty (or -1) for the kinds that do not carry them.
    virtual std::string GetCoverOption() const { return {}; }
    virtual const std::string& GetPaperSize() const { return m_paperSize; }
    virtual const std::string& GetPaperColor() const { return m_paperColor; }
    virtual const std::string& GetPaperType() const { return m_paperType; }
    virtual std::string GetPrintingOption() const { return {}; }
    virtual std::string GetInsertOption() const { return {}; }
    virtual std::string GetExceptionDuplex() const { return {}; }
    virtual std::string GetInserter() const { return {}; }
    virtual INT GetCustomLength() const { return m_customLength; }
    virtual INT GetCustomWidth() const { return m_customWidth; }
    virtual const std::string& GetUnits() const { return m_units; }
    virtual INT GetInsertQuantity() const { return -1; }
    virtual INT GetInsertPage() const { return -1; }
    virtual INT GetFirstPage() const { return -1; }
    virtual INT GetLastPage() const { return -1; }
    // The list view's columns: the pages, the kind, the paper.
    virtual std::u16string GetPageText(IDataMgr*) const { return {}; }
    virtual std::u16string GetKindText(IDataMgr*) const { return {}; }
    virtual std::u16string GetSummary(IDataMgr*) const { return {}; }
    // 2 when selected, else 0.
    virtual INT GetState() const { return m_state; }
    virtual void SetState(INT state) { m_state = state; }
    virtual void SetFirstPage(INT) {}
    virtual void SetLastPage(INT) {}
    virtual void SetInsertPage(INT) {}
    virtual void SetInsertQuantity(INT) {}
    virtual void SetPaperSize(const std::string& value) { m_paperSize = value; }
    virtual void SetPaperColor(const std::string& value) { m_paperColor = value; }
    virtual void SetPaperType(const std::string& value) { m_paperType = value; }
    virtual void SetExceptionDuplex(const std::string&) {}
    virtual void SetPrintingOption(const std::string&) {}
    virtual void SetInsertOption(const std::string&) {}
    virtual void SetInserter(const std::string&) {}
    virtual void SetCustomLength(INT value) { m_customLength = value; }
    virtual void SetCustomWidth(INT value) { m_customWidth = value; }
    virtual void DoNothing() {}
    // False only for an element of the same kind with equal values (the selection aside).
    virtual bool IsDifferent(const CSPElement* other) const;
    // A copy of every value, the selection included.
    virtual std::unique_ptr<CSPElement> Clone() const = 0;

protected:
    // Size, colour and type as the summary shows them; `inserter` "On" on a cover or an insert
    // shows the inserter instead while the rules do not hide it.
    std::u16string PaperText(IDataMgr* data, const std::string& inserter) const;
    bool SameBase(const CSPElement& other) const;

private:
    std::string m_paperSize, m_paperColor, m_paperType, m_units;
    INT m_customLength, m_customWidth;
    INT m_kind;
    INT m_state;
};

class CSP_CoverElement : public CSPElement
{
public:
    // `kind` 1 or 2.
    CSP_CoverElement(std::string coverOption, std::string paperSize, std::string paperColor,
                     std::string paperType, std::string printingOption, std::string inserter,
                     std::string units, INT customLength, INT customWidth, INT kind, INT state);
    std::string GetCoverOption() const override { return m_coverOption; }
    std::string GetPrintingOption() const override { return m_printingOption; }
    std::string GetInserter() const override { return m_inserter; }
    std::u16string GetPageText(IDataMgr* data) const override;
    std::u16string GetKindText(IDataMgr* data) const override;
    std::u16string GetSummary(IDataMgr* data) const override;
    void SetPrintingOption(const std::string& value) override { m_printingOption = value; }
    void SetInserter(const std::string& value) override { m_inserter = value; }
    bool IsDifferent(const CSPElement* other) const override;
    std::unique_ptr<CSPElement> Clone() const override;
    virtual void SetCoverOption(const std::string& value) { m_coverOption = value; }

private:
    std::string m_coverOption, m_printingOption, m_inserter;
};

class CSP_InsertElement : public CSPElement
{
public:
    // `page` 0 for an insert before the first page.
    CSP_InsertElement(std::string insertOption, std::string paperSize, std::string paperColor,
                      std::string paperType, std::string inserter, std::string units, INT quantity, INT page,
                      INT customLength, INT customWidth, INT state);
    std::string GetInsertOption() const override { return m_insertOption; }
    std::string GetInserter() const override { return m_inserter; }
    INT GetInsertQuantity() const override { return m_quantity; }
    INT GetInsertPage() const override { return m_page; }
    INT GetFirstPage() const override { return m_page; }
    std::u16string GetPageText(IDataMgr* data) const override;
    std::u16string GetKindText(IDataMgr* data) const override;
    std::u16string GetSummary(IDataMgr* data) const override;
    void SetInsertPage(INT value) override { m_page = value; }
    void SetInsertQuantity(INT value) override { m_quantity = value; }
    void SetInsertOption(const std::string& value) override { m_insertOption = value; }
    void SetInserter(const std::string& value) override { m_inserter = value; }
    bool IsDifferent(const CSPElement* other) const override;
    std::unique_ptr<CSPElement> Clone() const override;

private:
    std::string m_insertOption, m_inserter;
    INT m_quantity, m_page;
};

class CSP_ExceptionElement : public CSPElement
{
public:
    CSP_ExceptionElement(std::string paperSize, std::string paperColor, std::string paperType,
                         std::string duplex, std::string units, INT firstPage, INT lastPage, INT customLength,
                         INT customWidth, INT state);
    std::string GetExceptionDuplex() const override { return m_duplex; }
    INT GetFirstPage() const override { return m_firstPage; }
    INT GetLastPage() const override { return m_lastPage; }
    std::u16string GetPageText(IDataMgr* data) const override;
    std::u16string GetKindText(IDataMgr* data) const override;
    std::u16string GetSummary(IDataMgr* data) const override;
    void SetFirstPage(INT value) override { m_firstPage = value; }
    void SetLastPage(INT value) override { m_lastPage = value; }
    void SetExceptionDuplex(const std::string& value) override { m_duplex = value; }
    bool IsDifferent(const CSPElement* other) const override;
    std::unique_ptr<CSPElement> Clone() const override;

private:
    std::string m_duplex;
    INT m_firstPage, m_lastPage;
};

// The text of a custom size of `element` in `units` ("Millimeter", "Inches", "Point"; anything
// else gives the empty text), with the decimal separator of "DecimalComma".
std::u16string FormatSPCustomSize(const CSPElement* element, INT width, INT length, const std::string& units,
                                  IDataMgr* data);
// "(n)" with the "NumberInSequence" value for the tab stocks, else empty.
std::u16string FormatSequenceSuffix(IDataMgr* data, const std::string& paperType);
// The tab stocks: "Tab1" to "Tab4", "Tab1Exception", "Tab2Exception".
bool IsTabPaperType(const std::string& paperType);
// Whether a's first page is smaller than b's (the order of exceptions).
bool CompareFirstPage(const CSPElement* a, const CSPElement* b);

class CSP_ListViewDisplayInfo
{
public:
    // Codes of the last action and of the dialog open on the list.
    static constexpr INT kOpNone = 0;
    static constexpr INT kOpAddCovers = 1;
    static constexpr INT kOpAddInserts = 2;
    static constexpr INT kOpAddExceptions = 3;
    static constexpr INT kOpEdit = 4;
    static constexpr INT kOpDelete = 5;
    static constexpr INT kOpDeleteAll = 6;
    static constexpr INT kOpUndo = 7;
    static constexpr INT kOpMove = 8;
    // GetSelectedKind of nothing selected or of mixed kinds.
    static constexpr INT kKindMixed = 5;
    // Results of the add and update operations.
    static constexpr INT kDone = 0;
    // Refused: a page list or number that the list cannot hold, or more than 250 inserts.
    static constexpr INT kRefused = 1;
    // Refused: more than 250 exceptions.
    static constexpr INT kTooManyExceptions = 3;
    static constexpr INT kWrongSelection = 5;
    static constexpr INT kNothingToUpdate = 6;
    // A cover operation that would change nothing.
    static constexpr INT kNothingChanged = 7;
    // Inserts and exceptions a list holds at most.
    static constexpr size_t kMaxInserts = 250;
    static constexpr size_t kMaxExceptions = 250;
    // The size of the packed list, whatever it holds.
    static constexpr DWORD kPackedSize = 8283;

    CSP_ListViewDisplayInfo();
    CSP_ListViewDisplayInfo(const CSP_ListViewDisplayInfo&) = delete;
    CSP_ListViewDisplayInfo& operator=(const CSP_ListViewDisplayInfo&) = delete;

    // The virtual operations keep their order.
    virtual ~CSP_ListViewDisplayInfo();
    virtual INT GetLastAction() const { return m_lastAction; }
    virtual void SetLastAction(const INT* action) { m_lastAction = action ? *action : kOpNone; }
    virtual INT GetMode() const { return m_mode; }
    virtual void SetMode(const INT* mode) { m_mode = mode ? *mode : kOpNone; }
    // DeleteSelected, "CoverOptions" after the first element, the "Both" covers linked.
    virtual bool DeleteSelectedAndSync(IDataMgr* data);
    // Loads the settings first when the list holds no packed data yet, then DeleteAll and
    // "CoverOptions" "None".
    virtual bool DeleteAllAndSync(IDataMgr* data);
    // False after no action or after an undo; otherwise the snapshot comes back (after an add
    // the element before the added one is selected), the covers are linked and "CoverOptions"
    // follows. True.
    virtual bool Undo(IDataMgr* data);
    // Every selected element one place towards the first (last) row, behind a snapshot; the
    // caller asked CanMoveUp (CanMoveDown) first. True.
    virtual bool MoveUp();
    virtual bool MoveDown();
    virtual bool HasSingleKindSelection() const;
    // Only inserts of one page (by their page texts: every "Before" insert is one page) change
    // places among themselves.
    virtual bool CanMoveUp(IDataMgr* data) const;
    virtual bool CanMoveDown(IDataMgr* data) const;
    // An action to undo, whose snapshot brings back no page that the add dialogs would dim.
    virtual bool CanUndo(IDataMgr* data) const;
    virtual bool HasSelection() const;
    virtual bool HasElements() const { return !m_elements.empty(); }
    // Fewer than 250 inserts (exceptions), and room for one more in the packed data.
    virtual bool CanAddInsert() const;
    virtual bool CanAddException() const;
    // The first selected element's kind while every other selected element has it (both covers
    // count as one kind), else 5; 5 when nothing is selected. `count` (may be null) receives
    // the number of selected elements.
    virtual INT GetSelectedKind(INT* count) const;
    // The add and update operations of the dialogs, from the dialogs' features. Each answers
    // one of the results above; a refused request leaves the list and its snapshot as they were
    // (a refused update of one element leaves the list of before it as the snapshot). A page,
    // quantity or custom size outside 0 to 65535, which the records cannot hold, is refused
    // with 1. Covers: 0, or 1 for such a number.
    virtual INT SetCovers(IDataMgr* data);
    // A first element that is a front cover made under "FrontOnly" goes, without a snapshot.
    virtual bool RemoveFrontOnlyCover();
    virtual INT AddInserts(IDataMgr* data);
    virtual INT UpdateSelectedInserts(IDataMgr* data);
    virtual INT AddExceptions(IDataMgr* data);
    virtual INT UpdateSelectedExceptions(IDataMgr* data);
    // A list that begins with a front cover and ends with a back cover made under "Both":
    // either one selected selects the other. Nothing is unselected.
    virtual void SyncBothCoverSelection();
    virtual bool IsModified() const { return m_modified; }
    // Reads "NumberInSequence"; true when it differs from the value kept (which it replaces).
    virtual bool UpdateNumberInSequence(IDataMgr* data);
    virtual void SetModified(bool modified)
    {
        m_modified = modified;
        if (modified) ++m_revision;
    }
    virtual bool GetModified() const { return m_modified; }
    // The packed list in the list's own buffer of 8283 bytes (valid until the next call or
    // Clear); `size` receives 8283. Every element and the end byte are written: no operation
    // lets the list grow past what the buffer holds.
    virtual const BYTE* GetSummaryData(UINT32* size);
    // Reloads the list from "SpecialPagesSummary". True.
    virtual bool LoadFromSettings(IDataMgr* data);
    // Takes packed data of `size` bytes (the list frees `buffer`, which it owns from here on):
    // false, with the list as it was, when the list already holds these bytes; otherwise the
    // list is rebuilt from them (no element when they do not hold together, also when they are
    // longer than 8283 bytes) and true.
    virtual bool LoadFromData(IDataMgr* data, BYTE* buffer, UINT32 size);
    // The page range of an exception ("7", "3-9"); empty for other kinds.
    virtual std::string FormatPageText(const CSPElement* element) const;
    // Forgets the packed data and every element of both lists; no action, no mode, not changed.
    virtual void Clear();
    // False when nothing is selected; otherwise behind a snapshot the selected elements go and
    // the first remaining element after the focused row (else the last) is selected.
    virtual bool DeleteSelected();
    // False when the list is empty; otherwise every element moves into the snapshot.
    virtual bool DeleteAll();
    // "CoverOptions" becomes the first element's cover option, or "None".
    virtual void WriteCoverOptions(IDataMgr* data);
    // Each reads the record under the cursor into a new element at the end (state 0) and moves
    // the cursor on; false at the end of the records.
    virtual bool ReadCoverRecord();
    virtual bool ReadInsertRecord();
    virtual bool ReadExceptionRecord();
    // Each writes the element's record at `out` (14, 17, 16 bytes).
    virtual void WriteCoverRecord(BYTE* out, const CSPElement* element) const;
    virtual void WriteInsertRecord(BYTE* out, const CSPElement* element) const;
    virtual void WriteExceptionRecord(BYTE* out, const CSPElement* element) const;
    // Whether the snapshot holds a page that the add dialogs would dim: a cover while
    // "OpenAddCovers" is dimmed (an insert, exception: "OpenAddInserts", "OpenAddExceptions"),
    // or a page that the special-pages constraint manager finds constrained.
    virtual bool IsUndoConstrained(IDataMgr* data) const;
    // False only when "InsertPages" is the single page of `element`.
    virtual bool IsInsertPageChanged(IDataMgr* data, const CSPElement* element) const;

    using CElementList = std::vector<std::unique_ptr<CSPElement>>;
    // The paper of a new special page as the dialogs' features give it.
    struct CPaper
    {
        std::string size, color, type, inserter, units;
        INT customLength = 0, customWidth = 0;
    };
    // The cover operations of SetCovers: 0, 7 when "CoverOptions" does not ask for them or the
    // covers already have these values, 1 for a custom size the record cannot hold.
    INT AddFrontCover(IDataMgr* data);
    INT AddBackCover(IDataMgr* data);
    INT AddBothCovers(IDataMgr* data);
    // Behind a snapshot, the front and back covers go (nothing when there are none).
    void RemoveCovers();
    // The "Before" inserts at the head of a list that does not begin with a front cover go.
    void RemoveBeforeInserts();
    // A new insert after `page`, before the first later page (an "After" insert of a greater
    // page, an exception of a greater first page, the back cover), else last.
    void AddInsertAfter(INT quantity, INT page, const CPaper& paper);
    // A new insert before the first page, after the other "Before" inserts; none while the list
    // begins with a front cover.
    void AddInsertBefore(INT quantity, const CPaper& paper);
    // The exceptions of one paper in `group`, sorted by first page, with overlapping and
    // adjacent ranges joined: 0, or 2 (nothing changed) when the group holds another kind or
    // paper.
    static INT MergeExceptionRanges(CElementList& group);
    // The exceptions of other paper, `others` in page order, cut where the sorted, disjoint
    // `group` covers them and moved into it in page order.
    static void TrimOverlappedExceptions(CElementList& others, CElementList& group);
    // The exceptions of `group` (sorted, disjoint) go into the list by page among the covers and
    // inserts.
    void MergeExceptionsIntoList(CElementList& group);
    // Whether two exceptions are of one paper: size (with its custom size and units when it is
    // "SpecifySize"), colour, type and duplex.
    static bool IsSameExceptionPaper(const CSPElement* a, const CSPElement* b);

    // The snapshot becomes copies of the elements.
    void SaveUndo();
    void ClearElements() { m_elements.clear(); }
    void ClearUndoElements() { m_undoElements.clear(); }
    // Unselects every element.
    void NoneSelected();
    // Fills the nine code tables from the options' "*Value:" attributes.
    void LoadOptionCodes(IDataMgr* data);

    const std::vector<std::unique_ptr<CSPElement>>& GetElements() const { return m_elements; }
    size_t GetElementCount() const { return m_elements.size(); }
    CSPElement* GetElement(size_t index) const
    {
        return index < m_elements.size() ? m_elements[index].get() : nullptr;
    }
    // Counts the changes: a view that showed another revision shows the list again, also when
    // another view cleared the changed flag.
    UINT64 GetRevision() const { return m_revision; }
    INT GetFocusedRow() const { return m_focusedRow; }
    void SetFocusedRow(INT row) { m_focusedRow = row; }
    INT GetNumberInSequence() const { return m_numberInSequence; }
    // Whether the list holds packed data (loaded, or packed since it was last emptied).
    bool HoldsPackedData() const { return m_summaryData != nullptr; }
    // Whether the packed data last loaded did not hold together (and so gave no element).
    bool IsDataDamaged() const { return m_damaged; }
    // Whether one more element of `kind` keeps the list within its limits: one cover of each
    // kind, 250 inserts, 250 exceptions, and 8283 packed bytes.
    bool HasRoomFor(INT kind) const;
    // The bytes the list packs to: the count, the records and the end byte.
    size_t PackedLength() const;

    using CCodeTable = std::map<UINT, std::string>;
    static void BuildByteCodeTable(CCodeTable& table, IDataMgr* data, const std::string& feature);
    static void BuildWordCodeTable(CCodeTable& table, IDataMgr* data, const std::string& feature);
    // The code of the first entry (in code order) holding `keyword`; 0 when none does.
    static BYTE FindByteCode(const CCodeTable& table, const std::string& keyword);
    static WORD FindWordCode(const CCodeTable& table, const std::string& keyword);
    // The keyword of exactly `code`; empty when the table has none.
    static std::string FindByteName(const CCodeTable& table, BYTE code);
    static std::string FindWordName(const CCodeTable& table, WORD code);

protected:
    INT m_lastAction = kOpNone;
    INT m_mode = kOpNone;
    bool m_modified = false;
    std::vector<std::unique_ptr<CSPElement>> m_elements;
    std::vector<std::unique_ptr<CSPElement>> m_undoElements;
    std::unique_ptr<BYTE[]> m_summaryData; // kPackedSize bytes once held
    SpecialPageRecordList m_records;
    UINT32 m_recordCount = 0;
    INT m_numberInSequence = 1;
    CCodeTable m_coverOptions, m_paperSizes, m_paperColors, m_paperTypes, m_printingOptions, m_insertOptions,
        m_duplex, m_inserter, m_units;
    INT m_focusedRow = 0;
    UINT64 m_revision = 0;
    bool m_damaged = false;
};

// The lists by key, with the views that show each.
struct CSPDisplayInfoMap
{
    std::map<INT, std::unique_ptr<CSP_ListViewDisplayInfo>> lists;
    std::map<INT, size_t> views;
};
// The process-wide map, made on the first call and emptied at process exit.
CSPDisplayInfoMap* GetSPDisplayInfoMap();
// The list of `*key` in `map`, made on first request; it lives until the process ends. Only the
// look-up is guarded: a list is used on the UI thread of the sheet that shows it.
CSP_ListViewDisplayInfo* GetSPDisplayInfo(CSPDisplayInfoMap* map, const INT* key);
// The sheet's list (key 0).
CSP_ListViewDisplayInfo* GetSheetSPDisplayInfo();
// Whether several inserts, or several exceptions, are being edited at once.
bool IsMultipleEdit(const CSP_ListViewDisplayInfo* list);
// A view that shows the list of `key` comes and goes: the list is emptied (Clear) when the last
// of its views goes. Counted under the lock of the map, so views on several UI threads never
// empty a list that another view still shows. Attach answers the list.
CSP_ListViewDisplayInfo* AttachSPView(INT key);
void DetachSPView(INT key);

// The special-pages constraint manager: the options of five special-page features that the
// rules dim or hide while the covers, inserts and exceptions dialogs are open ("CoverOptions",
// "CoverPrintingOptions", "ExceptionDuplex", "SPPaperSize", "SPPaperType"), so that the list
// can tell which of its pages use one. One manager per process, made at the first GetInstance
// and destroyed (its lists emptied) at process exit; used from the UI thread only.
//
// The virtual operations keep their order: the element test, the destructor, the four passes,
// the step they share.
class CSPConstraintMgr
{
public:
    static CSPConstraintMgr* GetInstance();

    CSPConstraintMgr() = default;
    CSPConstraintMgr(const CSPConstraintMgr&) = delete;
    CSPConstraintMgr& operator=(const CSPConstraintMgr&) = delete;

    // Whether a value of `element` is in the matching list (the back cover's values against
    // the lists of the first features; an insert's insert option is not tested).
    virtual bool IsElementConstrained(IDataMgr* data, const CSPElement* element) const;
    virtual ~CSPConstraintMgr();
    virtual void CollectCoverOptions(IDataMgr* data);
    virtual void EmptyPass(IDataMgr* data);
    virtual void CollectExceptionOptions(IDataMgr* data);
    virtual void CollectPaperOptions(IDataMgr* data);
    // Appends to `target` the options of `feature` that the rules dim ("DIMOUT") or hide
    // ("HIDE"), in the engine's order.
    virtual void CollectConstrainedOptions(IDataMgr* data, const std::string& feature,
                                           std::vector<std::string>& target);

    // Rebuilds the five lists from empty as the rules answer while "IsOpenAddCoversDialog",
    // "IsOpenAddInsertsDialog" and "IsOpenAddExceptionsDialog" read "True"; the three flags get
    // their earlier values back on every way out, a failing query included.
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

} // namespace Zqpf
