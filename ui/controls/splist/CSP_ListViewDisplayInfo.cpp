/*
 * Keeps covers, inserts and exceptions as a list of elements and converts it to and from the
 * packed bytes stored under "SpecialPagesSummary". Loading fills tables that map option codes to
 * keywords, parses the bytes into records and turns records into elements; packing writes the
 * elements back in the same layout. Deletes and moves first take a one-level snapshot, which Undo
 * restores, and the selection and the "CoverOptions" setting follow the list. A locked map hands
 * out one list per key, cleared when the key's last view detaches. The constraint manager collects
 * blocked options, which can forbid an undo.
 */
#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"

#include "framework/ddm/special_page_records.h"
#include "framework/foundation/CCriticalSection2.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/model/cstif/ICstHandler.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <utility>

namespace Zqpf {

namespace {

constexpr UINT kStrFrontCoverPages = 54435;
constexpr UINT kStrBackCoverPages = 54436;
constexpr UINT kStrCoverKind = 54437;
constexpr UINT kStrInsertQuantity = 54438;
constexpr UINT kStrInsertKind = 54439;
constexpr UINT kStrExceptionKind = 54440;
constexpr UINT kStrCustomColor = 54444;
constexpr UINT kStrCustomType = 54445;

// Record lengths in bytes, counting the type byte and the length byte. Each must match the last
// offset its Write method fills: a cover ends with a 16-bit number at offset 12, hence 14.
constexpr size_t kCoverRecord = 14;
constexpr size_t kInsertRecord = 17;
constexpr size_t kExceptionRecord = 16;

std::u16string PlugInString(IDataMgr* data, UINT id)
{
    std::u16string text;
    if (data) data->GetPlugInString(id, text);
    return text;
}

std::u16string OptionName(IDataMgr* data, const std::string& feature, const std::string& option)
{
    std::u16string name;
    if (data) data->GetOptionDisplayNameW(feature, option, name);
    return name;
}

std::u16string FeatureName(IDataMgr* data, const std::string& feature)
{
    std::u16string name;
    if (data) data->GetFeatureDisplayNameW(feature, name);
    return name;
}

std::u16string Digits(INT value)
{
    return Utf8ToWString(std::to_string(value));
}

// Stores the low 16 bits with the low byte first, whatever the processor's byte order: 300 is
// 0x012C and becomes 2C 01. Higher bits are dropped, which is why the numbers of an element go
// through PutNumber instead.
void Put16(BYTE* at, INT value)
{
    const WORD low = static_cast<WORD>(value & 0xFFFF);
    at[0] = static_cast<BYTE>(low & 0xFF);
    at[1] = static_cast<BYTE>(low >> 8);
}

// The number in the first value of the option's "*Value:", if it has one.
bool OptionCode(IDataMgr* data, const std::string& feature, const std::string& option, INT& code)
{
    std::list<std::string> values;
    if (FAILED(data->GetOptionAttributeString(feature, option, "*Value:", values)) || values.empty())
        return false;
    return StrToInt(values.front().c_str(), &code);
}

// Maps the code of each option to its keyword, keeping the code bits that `mask` lets through.
// Options without a number in "*Value:" are left out. Entries are added to what the table already
// holds and a code met again takes the later keyword, so the order of calls matters when two
// features share a table.
void FillCodeTable(std::map<UINT, std::string>& table, IDataMgr* data, const std::string& feature, UINT mask)
{
    if (!data) return;
    std::vector<std::string> options;
    if (FAILED(data->GetOptionNames(feature, options, 0))) return;
    for (const std::string& option : options) {
        INT code = 0;
        if (OptionCode(data, feature, option, code)) table[static_cast<UINT>(code) & mask] = option;
    }
}

// Record numbers are 16 bits wide: the list holds nothing that would come back as another number.
void PutNumber(BYTE* at, INT value)
{
    // For example, 70000 would be stored as 4464, what is left after taking away 65536, and would
    // read back as a plausible number.
    assert(value >= 0 && value <= 0xFFFF && "a special-page number outside 16 bits");
    Put16(at, value);
}

// Serves both for measuring the list and for stepping through the buffer, so that PackedLength and
// GetSummaryData agree. A kind that is neither insert nor exception counts as a cover.
size_t RecordLength(INT kind)
{
    return kind == CSPElement::kInsert ? kInsertRecord : kind == CSPElement::kException ? kExceptionRecord
                                                                                         : kCoverRecord;
}

// Accepts null, so that WriteCoverOptions can pass the first element of an empty list.
bool IsCover(const CSPElement* e)
{
    return e && (e->GetKind() == CSPElement::kFrontCover || e->GetKind() == CSPElement::kBackCover);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Elements

CSPElement::CSPElement(std::string paperSize, std::string paperColor, std::string paperType, std::string units,
                       INT customLength, INT customWidth, INT kind, INT state)
    : m_paperSize(std::move(paperSize)), m_paperColor(std::move(paperColor)), m_paperType(std::move(paperType)),
      m_units(std::move(units)), m_customLength(customLength), m_customWidth(customWidth), m_kind(kind),
      m_state(state)
{
}

CSPElement::~CSPElement() = default;

bool CSPElement::IsDifferent(const CSPElement* other) const
{
    return !other || !SameBase(*other);
}

// Compares what the kinds have in common. The selection state is left out, so a selected element
// still equals its unselected copy; Undo relies on this when it matches the list against the
// snapshot.
bool CSPElement::SameBase(const CSPElement& other) const
{
    return m_kind == other.m_kind && m_paperSize == other.m_paperSize && m_paperColor == other.m_paperColor &&
           m_paperType == other.m_paperType && m_units == other.m_units &&
           m_customLength == other.m_customLength && m_customWidth == other.m_customWidth;
}

// Builds "size, color, type" from display names. When the inserter is "On", the name of the
// inserter feature replaces the whole text, unless the rules report level 10 for that feature;
// then the paper is described as usual. Without a data manager the names come out empty and the
// commas remain.
std::u16string CSPElement::PaperText(IDataMgr* data, const std::string& inserter) const
{
    if (inserter == "On" && data) {
        ICstHandler* rules = data->GetCstHandler();
        if (!rules || rules->GetFeatureConstraintLevel("SPTray8Inserter") != 10)
            return FeatureName(data, "SPTray8Inserter");
    }
    std::u16string size = m_paperSize == "SpecifySize"
                              ? FormatSPCustomSize(this, m_customWidth, m_customLength, m_units, data)
                              : OptionName(data, "SPPaperSize", m_paperSize);
    std::u16string color = OptionName(data, "SPPaperColor", m_paperColor);
    // A keyword containing "Custom" anywhere gets the plug-in's own text in front of its display
    // name; the paper type below is treated the same way, after its sequence number has been
    // appended.
    if (m_paperColor.find("Custom") != std::string::npos) color = PlugInString(data, kStrCustomColor) + color;
    std::u16string type =
        OptionName(data, "SPPaperType", m_paperType) + FormatSequenceSuffix(data, m_paperType);
    if (m_paperType.find("Custom") != std::string::npos) type = PlugInString(data, kStrCustomType) + type;
    return size + u", " + color + u", " + type;
}

CSP_CoverElement::CSP_CoverElement(std::string coverOption, std::string paperSize, std::string paperColor,
                                   std::string paperType, std::string printingOption, std::string inserter,
                                   std::string units, INT customLength, INT customWidth, INT kind, INT state)
    : CSPElement(std::move(paperSize), std::move(paperColor), std::move(paperType), std::move(units), customLength,
                 customWidth, kind, state),
      m_coverOption(std::move(coverOption)), m_printingOption(std::move(printingOption)),
      m_inserter(std::move(inserter))
{
}

bool CSP_CoverElement::IsDifferent(const CSPElement* other) const
{
    // SameBase runs first and includes the kind, so the cover getters are asked of `other` only
    // when it is a cover of the same kind. The insert and exception versions use the same order.
    return !other || !SameBase(*other) || m_coverOption != other->GetCoverOption() ||
           m_printingOption != other->GetPrintingOption() || m_inserter != other->GetInserter();
}

std::unique_ptr<CSPElement> CSP_CoverElement::Clone() const
{
    // Copies through the concrete type, because SaveUndo holds base pointers and could not copy
    // the cover's own fields itself.
    return std::make_unique<CSP_CoverElement>(*this);
}

std::u16string CSP_CoverElement::GetPageText(IDataMgr* data) const
{
    return PlugInString(data, GetKind() == kFrontCover ? kStrFrontCoverPages : kStrBackCoverPages);
}

std::u16string CSP_CoverElement::GetKindText(IDataMgr* data) const
{
    return PlugInString(data, kStrCoverKind);
}

std::u16string CSP_CoverElement::GetSummary(IDataMgr* data) const
{
    return OptionName(data, "CoverPrintingOptions", m_printingOption) + u"; " + PaperText(data, m_inserter);
}

CSP_InsertElement::CSP_InsertElement(std::string insertOption, std::string paperSize, std::string paperColor,
                                     std::string paperType, std::string inserter, std::string units,
                                     INT quantity, INT page, INT customLength, INT customWidth, INT state)
    : CSPElement(std::move(paperSize), std::move(paperColor), std::move(paperType), std::move(units), customLength,
                 customWidth, kInsert, state),
      m_insertOption(std::move(insertOption)), m_inserter(std::move(inserter)), m_quantity(quantity),
      m_page(page)
{
}

bool CSP_InsertElement::IsDifferent(const CSPElement* other) const
{
    return !other || !SameBase(*other) || m_insertOption != other->GetInsertOption() ||
           m_inserter != other->GetInserter() || m_quantity != other->GetInsertQuantity() ||
           m_page != other->GetInsertPage();
}

std::unique_ptr<CSPElement> CSP_InsertElement::Clone() const
{
    return std::make_unique<CSP_InsertElement>(*this);
}

std::u16string CSP_InsertElement::GetPageText(IDataMgr* data) const
{
    // Pages count from 1. Zero or less means that the insert stands before the first page, shown
    // with the display name of the option "Before".
    return m_page >= 1 ? Digits(m_page) : OptionName(data, "InsertOptions", "Before");
}

std::u16string CSP_InsertElement::GetKindText(IDataMgr* data) const
{
    return PlugInString(data, kStrInsertKind);
}

std::u16string CSP_InsertElement::GetSummary(IDataMgr* data) const
{
    return PlugInString(data, kStrInsertQuantity) + Digits(m_quantity) + u"; " + PaperText(data, m_inserter);
}

CSP_ExceptionElement::CSP_ExceptionElement(std::string paperSize, std::string paperColor,
                                           std::string paperType, std::string duplex, std::string units,
                                           INT firstPage, INT lastPage, INT customLength, INT customWidth,
                                           INT state)
    : CSPElement(std::move(paperSize), std::move(paperColor), std::move(paperType), std::move(units), customLength,
                 customWidth, kException, state),
      m_duplex(std::move(duplex)), m_firstPage(firstPage), m_lastPage(lastPage)
{
}

bool CSP_ExceptionElement::IsDifferent(const CSPElement* other) const
{
    return !other || !SameBase(*other) || m_duplex != other->GetExceptionDuplex() ||
           m_firstPage != other->GetFirstPage() || m_lastPage != other->GetLastPage();
}

std::unique_ptr<CSPElement> CSP_ExceptionElement::Clone() const
{
    return std::make_unique<CSP_ExceptionElement>(*this);
}

std::u16string CSP_ExceptionElement::GetPageText(IDataMgr*) const
{
    // Pages 3 and 7 give "3-7", while 5 and 5 give just "5".
    return m_firstPage < m_lastPage ? Digits(m_firstPage) + u"-" + Digits(m_lastPage) : Digits(m_firstPage);
}

std::u16string CSP_ExceptionElement::GetKindText(IDataMgr* data) const
{
    return PlugInString(data, kStrExceptionKind);
}

std::u16string CSP_ExceptionElement::GetSummary(IDataMgr* data) const
{
    // An exception has no inserter. The empty keyword passed here is not "On", so PaperText always
    // describes the paper itself.
    std::u16string text = PaperText(data, std::string());
    if (m_duplex != "None") text = OptionName(data, "ExceptionDuplex", m_duplex) + u"; " + text;
    return text;
}

// Formats a size given in tenths of a millimetre, width first, in the unit named by the keyword:
// 2100 by 2970 becomes "210.0 x 297.0 mm" or "8.27 x 11.69 Inches". An unknown unit keyword gives
// an empty string. The element argument is not used.
std::u16string FormatSPCustomSize(const CSPElement*, INT width, INT length, const std::string& units,
                                  IDataMgr* data)
{
    std::u16string separator = u".";
    if (data) data->GetOptionW("DecimalComma", separator);
    const char* format = nullptr;
    std::u16string word;
    auto shown = [&units](INT v) -> double {
        if (units == "Millimeter") return v / 10.0;
        // Worked through for 2100: 2100000 / 254 is 8267 thousandths of an inch, plus 5 and
        // divided by 10 is 827, shown as 8.27. The widening to 64 bits matters because the product
        // with 1000 would overflow 32 bits for values above 2147483.
        if (units == "Inches") {
            // Hundredths of an inch, rounded half away from zero, in integers.
            const INT64 magnitude = (std::llabs(static_cast<INT64>(v)) * 1000 / 254 + 5) / 10;
            return static_cast<double>(v < 0 ? -magnitude : magnitude) / 100.0;
        }
        return TenthMmToPoint(v) / 1.0;
    };
    if (units == "Millimeter") {
        format = "%.1f";
        word = u"mm";
    } else if (units == "Inches") {
        format = "%.2f";
        word = u"Inches";
    } else if (units == "Point") {
        format = "%.0f";
        word = u"Points";
    } else {
        // Leaving here for unknown units means that the last return of `shown` is reached for
        // points only.
        return {};
    }
    auto number = [&](INT v) {
        char buffer[64] = {};
        std::snprintf(buffer, sizeof buffer, format, shown(v));
        std::u16string text = Utf8ToWString(buffer);
        // Puts the user's decimal separator in place of the point, so with a comma 215.9 reads
        // 215,9. Sizes in points are printed without a fraction and have nothing to replace.
        const size_t dot = text.find(u'.');
        if (dot != std::u16string::npos) text.replace(dot, 1, separator);
        return text;
    };
    return number(width) + u" x " + number(length) + u" " + word;
}

// Matches whole keywords, so a new tab type gets no sequence number until it is added to this
// table.
bool IsTabPaperType(const std::string& paperType)
{
    static const char* const kTabs[] = {"Tab1", "Tab2", "Tab3", "Tab4", "Tab1Exception", "Tab2Exception"};
    for (const char* tab : kTabs)
        if (paperType == tab) return true;
    return false;
}

// Gives the sequence number in parentheses for tab papers and an empty string for other papers.
// The parentheses themselves come from the display names of two features. A number that cannot be
// read is shown as 0.
std::u16string FormatSequenceSuffix(IDataMgr* data, const std::string& paperType)
{
    if (!data || !IsTabPaperType(paperType)) return {};
    INT number = 0;
    if (FAILED(data->GetOptionInt("NumberInSequence", number))) number = 0;
    return FeatureName(data, "Parentheses_Left") + Digits(number) + FeatureName(data, "Parentheses_Right");
}

// Strict ordering by first page, fit for the standard sorting algorithms: two elements with equal
// first pages count as equivalent. Both pointers must be non-null.
bool CompareFirstPage(const CSPElement* a, const CSPElement* b)
{
    return a->GetFirstPage() < b->GetFirstPage();
}

// ---------------------------------------------------------------------------------------------
// The list

CSP_ListViewDisplayInfo::CSP_ListViewDisplayInfo() = default;
CSP_ListViewDisplayInfo::~CSP_ListViewDisplayInfo() = default;

// Keeps 8 bits of the code, since the features loaded this way take one byte in a packed record.
// Paper sizes take two bytes and go through BuildWordCodeTable.
void CSP_ListViewDisplayInfo::BuildByteCodeTable(CCodeTable& table, IDataMgr* data, const std::string& feature)
{
    FillCodeTable(table, data, feature, 0xFF);
}

void CSP_ListViewDisplayInfo::BuildWordCodeTable(CCodeTable& table, IDataMgr* data, const std::string& feature)
{
    FillCodeTable(table, data, feature, 0xFFFF);
}

// Refills the tables that translate between packed codes and keywords. It must run before records
// are read or written. Clearing comes before the null check, so without a data manager the lookups
// find nothing, rather than codes left over from an earlier load.
void CSP_ListViewDisplayInfo::LoadOptionCodes(IDataMgr* data)
{
    for (CCodeTable* table : {&m_coverOptions, &m_paperSizes, &m_paperColors, &m_paperTypes, &m_printingOptions,
                              &m_insertOptions, &m_duplex, &m_inserter, &m_units})
        table->clear();
    if (!data) return;
    BuildByteCodeTable(m_coverOptions, data, "CoverOptions");
    BuildWordCodeTable(m_paperSizes, data, "SPPaperSize");
    // Joins the table just filled. Both features can then be looked up together, and where they
    // share a code the keyword of this second one stays.
    BuildWordCodeTable(m_paperSizes, data, "SPPaperSize2nd");
    BuildByteCodeTable(m_paperColors, data, "SPPaperColor");
    BuildByteCodeTable(m_paperColors, data, "SPPaperColor2nd");
    BuildByteCodeTable(m_paperTypes, data, "SPPaperType");
    BuildByteCodeTable(m_paperTypes, data, "SPPaperType2nd");
    BuildByteCodeTable(m_printingOptions, data, "CoverPrintingOptions");
    BuildByteCodeTable(m_printingOptions, data, "BackCoverPrintingOptions");
    BuildByteCodeTable(m_insertOptions, data, "InsertOptions");
    BuildByteCodeTable(m_duplex, data, "ExceptionDuplex");
    BuildByteCodeTable(m_inserter, data, "SPTray8Inserter");
    BuildByteCodeTable(m_inserter, data, "SPTray8Inserter2nd");
    BuildByteCodeTable(m_units, data, "Units");
}

// Searches by keyword, so it walks the table from the lowest code up and returns the first match.
// A keyword that is not in the table gives 0, which callers cannot tell from an option whose code
// really is 0.
BYTE CSP_ListViewDisplayInfo::FindByteCode(const CCodeTable& table, const std::string& keyword)
{
    for (const auto& [code, name] : table)
        if (name == keyword) return static_cast<BYTE>(code);
    return 0;
}

WORD CSP_ListViewDisplayInfo::FindWordCode(const CCodeTable& table, const std::string& keyword)
{
    for (const auto& [code, name] : table)
        if (name == keyword) return static_cast<WORD>(code);
    return 0;
}

// A code without an entry gives an empty keyword. Packing such an element later looks the keyword
// up again and, as a rule, writes 0 for it.
std::string CSP_ListViewDisplayInfo::FindByteName(const CCodeTable& table, BYTE code)
{
    const auto found = table.find(code);
    return found == table.end() ? std::string() : found->second;
}

std::string CSP_ListViewDisplayInfo::FindWordName(const CCodeTable& table, WORD code)
{
    const auto found = table.find(code);
    return found == table.end() ? std::string() : found->second;
}

// ---- Loading and packing

bool CSP_ListViewDisplayInfo::LoadFromSettings(IDataMgr* data)
{
    // The result is true on this path and on all the others; whether the list was really rebuilt
    // shows in the elements and the modified mark.
    if (!data) return true;
    // Stored data longer than the packed list is taken whole, so that it is refused as data that
    // do not hold together rather than read cut short.
    DWORD stored = 0;
    // A null buffer asks for the stored size only. If that fails, the packed size is used.
    if (FAILED(data->GetFeatureData("SpecialPagesSummary", nullptr, &stored))) stored = 0;
    DWORD size = std::max<DWORD>(stored, kPackedSize);
    // Zero-filled, and owned by LoadFromData from the call below on, so it must not be freed here.
    BYTE* buffer = new BYTE[size]();
    // The failed call may have changed `size`, so it is set back to a length the buffer is sure to
    // have.
    if (FAILED(data->GetFeatureData("SpecialPagesSummary", buffer, &size))) size = kPackedSize;
    // False means that the bytes match those last loaded or packed. Leaving here keeps the current
    // selection, the undo snapshot and the modified mark as they are.
    if (!LoadFromData(data, buffer, size)) return true; // the list is what the settings hold
    if (!m_elements.empty()) {
        // Records are read in unselected, so a fresh list starts with its first row selected.
        // SyncBothCoverSelection has to follow, since selecting a front cover may have to select
        // its back cover too.
        m_elements.front()->SetState(CSPElement::kSelected);
        WriteCoverOptions(data);
        SyncBothCoverSelection();
        INT number = 0;
        if (SUCCEEDED(data->GetOptionInt("NumberInSequence", number))) m_numberInSequence = number;
    }
    SetModified(true);
    return true;
}

// Rebuilds the list from packed bytes and takes ownership of `buffer`, which must come from new[].
// Returns false, with the list untouched, when the bytes given equal those already held; otherwise
// it returns true, even if the data turn out damaged. A null buffer counts as no data.
bool CSP_ListViewDisplayInfo::LoadFromData(IDataMgr* data, BYTE* buffer, UINT32 size)
{
    // The list always holds its own buffer of the packed size; the caller's goes here.
    const std::unique_ptr<BYTE[]> given(buffer);
    if (!given) size = 0;
    const size_t held = std::min<size_t>(size, kPackedSize);
    if (m_summaryData) {
        // Only the bytes given are compared. Data longer than the packed size skip the comparison,
        // because their tail is not held and equality could not be shown.
        if (size <= kPackedSize && std::equal(given.get(), given.get() + held, m_summaryData.get())) return false;
    } else {
        m_summaryData = std::make_unique<BYTE[]>(kPackedSize);
    }
    // Zeroing first keeps the tail of longer, earlier data from staying behind shorter new data.
    std::fill(m_summaryData.get(), m_summaryData.get() + kPackedSize, BYTE{0});
    if (held) std::copy(given.get(), given.get() + held, m_summaryData.get());

    // The tables must be ready before the records below are read, because the elements store
    // keywords and not codes. The snapshot goes as well, since it belongs to the list being
    // replaced.
    LoadOptionCodes(data);
    ClearUndoElements();
    ClearElements();
    // Data longer than the packed list do not hold together.
    if (size >= 5 && size <= kPackedSize) {
        // Five bytes are the least that can be parsed: four for the element count and one for the
        // end record, which is what PackedLength gives for an empty list.
        m_recordCount = static_cast<UINT32>(ParseSpecialPageRecords(m_records, m_summaryData.get(), size));
    } else {
        InitSpecialPageRecords(m_records);
        m_recordCount = 0;
    }
    // No data at all is an empty list; data that give no end record do not hold together.
    m_damaged = size > 0 && m_records.records.empty();
    if (m_recordCount != 0) {
        bool more = true;
        // Each Read method consumes one record by moving the shared cursor on, so the loop ends at
        // the end record or behind the last one. The records keep their order as rows of the list.
        while (more && m_records.cursor < m_records.records.size()) {
            switch (m_records.records[m_records.cursor].type) {
            case kSpecialPageFrontCover:
            case kSpecialPageBackCover:
                more = ReadCoverRecord();
                break;
            case kSpecialPageInsert:
                more = ReadInsertRecord();
                break;
            case kSpecialPageException:
                more = ReadExceptionRecord();
                break;
            default:
                more = false; // the end record
                break;
            }
        }
    }
    return true;
}

bool CSP_ListViewDisplayInfo::ReadCoverRecord()
{
    if (m_records.cursor >= m_records.records.size()) return false;
    // The cursor moves on before the element is built. The reference points into m_records, which
    // must not change until the element has copied its values.
    const SpecialPageRecord& r = m_records.records[m_records.cursor++];
    m_elements.push_back(std::make_unique<CSP_CoverElement>(
        FindByteName(m_coverOptions, r.options), FindWordName(m_paperSizes, r.paperSize),
        FindByteName(m_paperColors, r.paperColor), FindByteName(m_paperTypes, r.paperType),
        FindByteName(m_printingOptions, r.printingOptions),
        FindByteName(m_inserter, static_cast<BYTE>(r.inserterTray)), FindByteName(m_units, r.units),
        r.customFirst, r.customSecond, r.type == kSpecialPageFrontCover ? CSPElement::kFrontCover
                                                                         : CSPElement::kBackCover,
        0));
    return true;
}

bool CSP_ListViewDisplayInfo::ReadInsertRecord()
{
    if (m_records.cursor >= m_records.records.size()) return false;
    // For an insert, the two general numbers of a record are quantity and page; for an exception
    // they are first and last page. In both, as in covers, the custom sizes are length and then
    // width.
    const SpecialPageRecord& r = m_records.records[m_records.cursor++];
    m_elements.push_back(std::make_unique<CSP_InsertElement>(
        FindByteName(m_insertOptions, r.options), FindWordName(m_paperSizes, r.paperSize),
        FindByteName(m_paperColors, r.paperColor), FindByteName(m_paperTypes, r.paperType),
        FindByteName(m_inserter, static_cast<BYTE>(r.inserterTray)), FindByteName(m_units, r.units),
        r.numberFirst, r.numberSecond, r.customFirst, r.customSecond, 0));
    return true;
}

bool CSP_ListViewDisplayInfo::ReadExceptionRecord()
{
    if (m_records.cursor >= m_records.records.size()) return false;
    const SpecialPageRecord& r = m_records.records[m_records.cursor++];
    m_elements.push_back(std::make_unique<CSP_ExceptionElement>(
        FindWordName(m_paperSizes, r.paperSize), FindByteName(m_paperColors, r.paperColor),
        FindByteName(m_paperTypes, r.paperType), FindByteName(m_duplex, r.duplex), FindByteName(m_units, r.units),
        r.numberFirst, r.numberSecond, r.customFirst, r.customSecond, 0));
    return true;
}

// Fills the 14 bytes of a cover: type, length, cover option, paper size (two bytes), color, paper
// type, printing option, inserter, units, custom length and custom width. `r` must have room for
// the whole record. Offsets have to change together with the parser and with kCoverRecord.
void CSP_ListViewDisplayInfo::WriteCoverRecord(BYTE* r, const CSPElement* e) const
{
    r[0] = e->GetKind() == CSPElement::kFrontCover ? kSpecialPageFrontCover : kSpecialPageBackCover;
    r[1] = kCoverRecord;
    r[2] = FindByteCode(m_coverOptions, e->GetCoverOption());
    Put16(r + 3, FindWordCode(m_paperSizes, e->GetPaperSize()));
    r[5] = FindByteCode(m_paperColors, e->GetPaperColor());
    r[6] = FindByteCode(m_paperTypes, e->GetPaperType());
    r[7] = FindByteCode(m_printingOptions, e->GetPrintingOption());
    r[8] = FindByteCode(m_inserter, e->GetInserter());
    r[9] = FindByteCode(m_units, e->GetUnits());
    PutNumber(r + 10, e->GetCustomLength());
    PutNumber(r + 12, e->GetCustomWidth());
}

// Differs from a cover from offset 7 on: there is no printing option, so inserter and units move
// forward, and quantity and page come before the custom sizes. The last number starts at 15, which
// makes 17 bytes.
void CSP_ListViewDisplayInfo::WriteInsertRecord(BYTE* r, const CSPElement* e) const
{
    r[0] = kSpecialPageInsert;
    r[1] = kInsertRecord;
    r[2] = FindByteCode(m_insertOptions, e->GetInsertOption());
    Put16(r + 3, FindWordCode(m_paperSizes, e->GetPaperSize()));
    r[5] = FindByteCode(m_paperColors, e->GetPaperColor());
    r[6] = FindByteCode(m_paperTypes, e->GetPaperType());
    r[7] = FindByteCode(m_inserter, e->GetInserter());
    r[8] = FindByteCode(m_units, e->GetUnits());
    PutNumber(r + 9, e->GetInsertQuantity());
    PutNumber(r + 11, e->GetInsertPage());
    PutNumber(r + 13, e->GetCustomLength());
    PutNumber(r + 15, e->GetCustomWidth());
}

// An exception has no option byte, so the paper size already starts at offset 2 and the later
// fields lie one byte earlier than in a cover. The last number starts at 14, which makes 16 bytes.
void CSP_ListViewDisplayInfo::WriteExceptionRecord(BYTE* r, const CSPElement* e) const
{
    r[0] = kSpecialPageException;
    r[1] = kExceptionRecord;
    Put16(r + 2, FindWordCode(m_paperSizes, e->GetPaperSize()));
    r[4] = FindByteCode(m_paperColors, e->GetPaperColor());
    r[5] = FindByteCode(m_paperTypes, e->GetPaperType());
    r[6] = FindByteCode(m_duplex, e->GetExceptionDuplex());
    r[7] = FindByteCode(m_units, e->GetUnits());
    PutNumber(r + 8, e->GetFirstPage());
    PutNumber(r + 10, e->GetLastPage());
    PutNumber(r + 12, e->GetCustomLength());
    PutNumber(r + 14, e->GetCustomWidth());
}

size_t CSP_ListViewDisplayInfo::PackedLength() const
{
    // Four bytes of count and one end byte, then the records. Two covers, three inserts and one
    // exception take 5 + 28 + 51 + 16 = 100 bytes.
    size_t length = 4 + 1;
    for (const std::unique_ptr<CSPElement>& e : m_elements) length += RecordLength(e->GetKind());
    return length;
}

// Two limits apply: the number of elements of the kind and the bytes left in the packed buffer.
// Both are needed, because the list may run out of space while the count for its kind still allows
// another. This check keeps the assertion in GetSummaryData true.
bool CSP_ListViewDisplayInfo::HasRoomFor(INT kind) const
{
    size_t same = 0;
    for (const std::unique_ptr<CSPElement>& e : m_elements) same += e->GetKind() == kind;
    const size_t limit = kind == CSPElement::kInsert      ? kMaxInserts
                         : kind == CSPElement::kException ? kMaxExceptions
                                                          : 1; // one cover of each kind
    return same < limit && PackedLength() + RecordLength(kind) <= kPackedSize;
}

// Packs the current list anew on each call and returns the list's own buffer, which the caller
// must not free and which the next load or pack overwrites and Clear releases. The size reported
// is always the full packed size, with zeros behind the end record. Since LoadFromData compares
// against the same buffer, reading these bytes back leaves the list alone.
const BYTE* CSP_ListViewDisplayInfo::GetSummaryData(UINT32* size)
{
    // Loading takes no more than the buffer holds and no operation grows the list past it.
    assert(PackedLength() <= kPackedSize && "the special-pages list outgrew its packed form");
    if (!m_summaryData) m_summaryData = std::make_unique<BYTE[]>(kPackedSize);
    BYTE* out = m_summaryData.get();
    std::fill(out, out + kPackedSize, BYTE{0});
    const UINT32 count = static_cast<UINT32>(m_elements.size());
    // The count is written with the low byte first and leaves out the end record: three elements
    // give 03 00 00 00.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>(count >> (8 * i));
    size_t at = 4;
    for (const std::unique_ptr<CSPElement>& e : m_elements) {
        const INT kind = e->GetKind();
        if (kind == CSPElement::kInsert)
            WriteInsertRecord(out + at, e.get());
        else if (kind == CSPElement::kException)
            WriteExceptionRecord(out + at, e.get());
        else
            WriteCoverRecord(out + at, e.get());
        at += RecordLength(kind);
    }
    out[at] = kSpecialPageEnd;
    if (size) *size = kPackedSize;
    return out;
}

void CSP_ListViewDisplayInfo::Clear()
{
    // Dropping the buffer makes the next load rebuild the list even from identical bytes, and
    // tells DeleteAllAndSync that nothing has been loaded.
    m_summaryData.reset();
    m_damaged = false;
    ClearElements();
    ClearUndoElements();
    m_lastAction = kOpNone;
    m_mode = kOpNone;
    m_modified = false;
    ++m_revision;
}

std::string CSP_ListViewDisplayInfo::FormatPageText(const CSPElement* element) const
{
    if (!element || element->GetKind() != CSPElement::kException) return {};
    const INT first = element->GetFirstPage();
    const INT last = element->GetLastPage();
    return first != last ? std::to_string(first) + "-" + std::to_string(last) : std::to_string(first);
}

// Returns true only if the number was read and differs from the remembered one, which it then
// replaces. A failed read leaves the remembered number in place.
bool CSP_ListViewDisplayInfo::UpdateNumberInSequence(IDataMgr* data)
{
    INT number = 0;
    if (!data || FAILED(data->GetOptionInt("NumberInSequence", number))) return false;
    const bool changed = number != m_numberInSequence;
    m_numberInSequence = number;
    return changed;
}

// ---- Selection

bool CSP_ListViewDisplayInfo::HasSelection() const
{
    for (const std::unique_ptr<CSPElement>& e : m_elements)
        if (e->GetState() == CSPElement::kSelected) return true;
    return false;
}

void CSP_ListViewDisplayInfo::NoneSelected()
{
    for (const std::unique_ptr<CSPElement>& e : m_elements) e->SetState(0);
}

// Gives the kind shared by the selected rows, or kKindMixed when they differ or none is selected;
// `count` (may be null) tells the two cases apart. Front and back cover go together and report the
// kind of the one met first: both covers give kFrontCover with count 2, a cover and an insert give
// kKindMixed.
INT CSP_ListViewDisplayInfo::GetSelectedKind(INT* count) const
{
    INT kind = kKindMixed;
    INT selected = 0;
    for (const std::unique_ptr<CSPElement>& e : m_elements) {
        if (e->GetState() != CSPElement::kSelected) continue;
        const INT k = e->GetKind();
        if (selected++ == 0) {
            kind = k;
        } else if (kind == CSPElement::kFrontCover || kind == CSPElement::kBackCover) {
            if (!IsCover(e.get())) kind = kKindMixed;
        } else if (k != kind) {
            kind = kKindMixed;
        }
    }
    if (count) *count = selected;
    return kind;
}

bool CSP_ListViewDisplayInfo::HasSingleKindSelection() const
{
    INT count = 0;
    return GetSelectedKind(&count) != kKindMixed && count > 0;
}

bool CSP_ListViewDisplayInfo::CanAddInsert() const
{
    return HasRoomFor(CSPElement::kInsert);
}

bool CSP_ListViewDisplayInfo::CanAddException() const
{
    return HasRoomFor(CSPElement::kException);
}

// Covers set with the option "Both" act as one: if either is selected, both become so. The pair is
// looked for at the two ends of the list, so this works only while the front cover is first and
// the back cover last. It adds to the selection and never removes from it.
void CSP_ListViewDisplayInfo::SyncBothCoverSelection()
{
    if (m_elements.empty()) return;
    CSPElement* first = m_elements.front().get();
    CSPElement* last = m_elements.back().get();
    if (last->GetKind() != CSPElement::kBackCover || last->GetCoverOption() != "Both" ||
        first->GetKind() != CSPElement::kFrontCover)
        return;
    if (last->GetState() == CSPElement::kSelected)
        first->SetState(CSPElement::kSelected);
    else if (first->GetState() == CSPElement::kSelected)
        last->SetState(CSPElement::kSelected);
}

bool IsMultipleEdit(const CSP_ListViewDisplayInfo* list)
{
    if (!list || list->GetMode() != CSP_ListViewDisplayInfo::kOpEdit) return false;
    INT count = 0;
    const INT kind = list->GetSelectedKind(&count);
    // Covers are left out, because a "Both" pair is selected together and would otherwise look
    // like an edit of several rows.
    return (kind == CSPElement::kInsert || kind == CSPElement::kException) && count > 1;
}

// ---- Changes

void CSP_ListViewDisplayInfo::SaveUndo()
{
    // There is one level of undo: the earlier snapshot is dropped. The elements are cloned and not
    // moved, because the list stays in use and the operations that follow change the state of its
    // elements.
    ClearUndoElements();
    for (const std::unique_ptr<CSPElement>& e : m_elements) m_undoElements.push_back(e->Clone());
}

void CSP_ListViewDisplayInfo::WriteCoverOptions(IDataMgr* data)
{
    if (!data) return;
    const CSPElement* first = m_elements.empty() ? nullptr : m_elements.front().get();
    // The first element alone decides: a cover there gives its own option, anything else, or an
    // empty list, gives "None".
    data->SetOptionString("CoverOptions", IsCover(first) ? first->GetCoverOption() : std::string("None"));
}

// Removes the selected rows and leaves exactly one row selected if any remain. Take rows A, B, C,
// D with B selected and focused: B goes, C is selected, and the list is A, C, D. With B and C
// selected, the focus moves on from B to C, and D is selected. Returns false, without touching the
// snapshot, when nothing is selected.
bool CSP_ListViewDisplayInfo::DeleteSelected()
{
    if (m_elements.empty() || !HasSelection()) return false;
    SaveUndo();
    // Walking the elements in their places: at the focused row's place the next element takes
    // the selection, unless it goes too (then the place moves on with it).
    std::vector<std::unique_ptr<CSPElement>> kept;
    bool picked = false;
    const size_t count = m_elements.size();
    for (size_t i = 0; i < count; ++i) {
        if (m_elements[i]->GetState() != CSPElement::kSelected) kept.push_back(std::move(m_elements[i]));
        if (picked || i + 1 >= count || static_cast<INT>(i) != m_focusedRow) continue;
        CSPElement* next = m_elements[i + 1].get();
        if (next->GetState() == CSPElement::kSelected) {
            ++m_focusedRow;
        } else {
            next->SetState(CSPElement::kSelected);
            picked = true;
            // The element just selected is kept here and stepped over. Left to the next pass, it
            // would be taken for one of the rows to delete.
            kept.push_back(std::move(m_elements[++i]));
        }
    }
    m_elements = std::move(kept);
    // Reached without a pick when the focused row was the last one, was outside the list, or had
    // only selected rows behind it. The rows kept were unselected until now, so this makes a
    // single selection.
    if (!picked && !m_elements.empty()) m_elements.back()->SetState(CSPElement::kSelected);
    SetModified(true);
    return true;
}

bool CSP_ListViewDisplayInfo::DeleteSelectedAndSync(IDataMgr* data)
{
    // The order counts: the cover option and the pairing are worked out from the list as it is
    // after the deletion. Both steps run even if nothing was deleted.
    const bool deleted = DeleteSelected();
    WriteCoverOptions(data);
    SyncBothCoverSelection();
    return deleted;
}

bool CSP_ListViewDisplayInfo::DeleteAll()
{
    if (m_elements.empty()) return false;
    ClearUndoElements();
    // The elements themselves become the snapshot, so no clones are needed. The clear afterwards
    // puts the moved-from vector into a defined, empty state.
    m_undoElements = std::move(m_elements);
    m_elements.clear();
    SetModified(true);
    return true;
}

bool CSP_ListViewDisplayInfo::DeleteAllAndSync(IDataMgr* data)
{
    // A list that has not been loaded yet is read first, so that the elements in the settings
    // reach the undo snapshot.
    if (!m_summaryData) LoadFromSettings(data);
    const bool deleted = DeleteAll();
    WriteCoverOptions(data);
    return deleted;
}

// Drops a leading front cover whose option is "FrontOnly". Unlike the delete methods it takes no
// snapshot, sets no modified mark and does not write "CoverOptions".
bool CSP_ListViewDisplayInfo::RemoveFrontOnlyCover()
{
    if (m_elements.empty()) return false;
    const CSPElement* first = m_elements.front().get();
    if (first->GetKind() != CSPElement::kFrontCover || first->GetCoverOption() != "FrontOnly") return false;
    m_elements.erase(m_elements.begin());
    return true;
}

// ---- Moves

namespace {

// Whether the elements from `from` through `to` are all inserts showing `page` as their page.
bool InsertsOfPage(const std::vector<std::unique_ptr<CSPElement>>& elements, size_t from, size_t to,
                   const std::u16string& page, IDataMgr* data)
{
    // Both ends are included, so `to` must be a valid row. Pages are compared as shown, which
    // means that inserts before the first page match each other whatever number below 1 they hold.
    for (size_t i = from; i <= to; ++i)
        if (elements[i]->GetKind() != CSPElement::kInsert || elements[i]->GetPageText(data) != page) return false;
    return true;
}

// The first and last selected rows; false when nothing is selected.
bool SelectedRange(const std::vector<std::unique_ptr<CSPElement>>& elements, size_t& first, size_t& last)
{
    bool any = false;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (elements[i]->GetState() != CSPElement::kSelected) continue;
        if (!any) first = i;
        last = i;
        any = true;
    }
    return any;
}

} // namespace

// The row above the selection is tested along with the selection and any unselected rows inside
// it. Rows may thus trade places only among inserts of the same page: an insert for page 5 cannot
// pass one for page 3. CanMoveDown tests the row below in the same way.
bool CSP_ListViewDisplayInfo::CanMoveUp(IDataMgr* data) const
{
    size_t first = 0, last = 0;
    if (!SelectedRange(m_elements, first, last) || first == 0) return false;
    return InsertsOfPage(m_elements, first - 1, last, m_elements[first]->GetPageText(data), data);
}

bool CSP_ListViewDisplayInfo::CanMoveDown(IDataMgr* data) const
{
    size_t first = 0, last = 0;
    if (!SelectedRange(m_elements, first, last) || last + 1 >= m_elements.size()) return false;
    return InsertsOfPage(m_elements, first, last + 1, m_elements[first]->GetPageText(data), data);
}

bool CSP_ListViewDisplayInfo::MoveUp()
{
    SaveUndo();
    // Going from the top down moves each selected row by one place. From A, B, C with B and C
    // selected, the first swap gives B, A, C and the second B, C, A. CanMoveUp must have agreed
    // beforehand, as nothing is tested here.
    for (size_t i = 1; i < m_elements.size(); ++i)
        if (m_elements[i]->GetState() == CSPElement::kSelected) std::swap(m_elements[i - 1], m_elements[i]);
    SetModified(true);
    return true;
}

bool CSP_ListViewDisplayInfo::MoveDown()
{
    SaveUndo();
    // Runs from the bottom up for the same result downwards. The other direction would meet the
    // row it has just moved again and carry it to the end of the list.
    for (size_t i = m_elements.size(); i-- > 1;)
        if (m_elements[i - 1]->GetState() == CSPElement::kSelected) std::swap(m_elements[i - 1], m_elements[i]);
    SetModified(true);
    return true;
}

// ---- Undo

bool CSP_ListViewDisplayInfo::Undo(IDataMgr* data)
{
    if (m_lastAction == kOpNone || m_lastAction == kOpUndo) return false;
    if (m_lastAction == kOpAddCovers || m_lastAction == kOpAddInserts || m_lastAction == kOpAddExceptions) {
        // The snapshot was taken with the selection of that time. It is cleared so that only the
        // row beside the undone addition ends up selected.
        for (const std::unique_ptr<CSPElement>& u : m_undoElements) u->SetState(0);
        // The place of the addition: the copy of the element that stood before the first element
        // the snapshot does not hold.
        CSPElement* before = m_undoElements.empty() ? nullptr : m_undoElements.front().get();
        // Say the snapshot holds a cover and an insert for page 3, and the list also has a new
        // insert for page 2 between them. The cover is matched, the new insert is not, so the
        // cover's copy is marked. If the very first element is new, the snapshot's first element
        // is marked.
        CSPElement* mark = nullptr;
        bool stopped = false;
        for (const std::unique_ptr<CSPElement>& e : m_elements) {
            CSPElement* same = nullptr;
            for (const std::unique_ptr<CSPElement>& u : m_undoElements)
                if (!u->IsDifferent(e.get())) {
                    same = u.get();
                    break;
                }
            if (!same) {
                mark = before;
                stopped = true;
                break;
            }
            before = same;
        }
        // Each element found an equal in the snapshot, for instance because the added one repeats
        // an existing one, so the first row is selected.
        if (!stopped && !m_undoElements.empty()) mark = m_undoElements.front().get();
        if (mark) mark->SetState(CSPElement::kSelected);
    }
    ClearElements();
    // The snapshot is moved into the list, so it serves for one undo only. Pairing the covers and
    // writing "CoverOptions" must come after this, as both read the restored list.
    m_elements = std::move(m_undoElements);
    m_undoElements.clear();
    SyncBothCoverSelection();
    SetModified(true);
    WriteCoverOptions(data);
    return true;
}

// Tells whether the rules forbid bringing back any element of the snapshot, be it through a dimmed
// add dialog or a blocked option. The blocked options are those the constraint manager last
// collected, so EvaluateWithDialogsOpen has to run first for them to count. Without a data manager
// nothing is constrained.
bool CSP_ListViewDisplayInfo::IsUndoConstrained(IDataMgr* data) const
{
    if (!data) return false;
    ICstHandler* rules = data->GetCstHandler();
    auto dimmed = [rules](const char* feature) {
        return rules && rules->GetFeatureConstraintLevel(feature) == kCstDimOut;
    };
    const CSPConstraintMgr* manager = CSPConstraintMgr::GetInstance();
    for (const std::unique_ptr<CSPElement>& e : m_undoElements) {
        const INT kind = e->GetKind();
        if (IsCover(e.get()) && dimmed("OpenAddCovers")) return true;
        if (kind == CSPElement::kInsert && dimmed("OpenAddInserts")) return true;
        if (kind == CSPElement::kException && dimmed("OpenAddExceptions")) return true;
        if (manager->IsElementConstrained(data, e.get())) return true;
    }
    return false;
}

bool CSP_ListViewDisplayInfo::CanUndo(IDataMgr* data) const
{
    return m_lastAction != kOpNone && m_lastAction != kOpUndo && !IsUndoConstrained(data);
}

// ---- The process-wide map

namespace {

// Guards the map: made when the module loads, deleted when it unloads.
CCriticalSection2 g_mapLock;
CSPDisplayInfoMap* g_map = nullptr;

void DeleteSPDisplayInfoMap()
{
    const CCriticalSection2Guard hold(g_mapLock);
    if (!g_map) return;
    g_map->lists.clear();
    g_map->views.clear();
    delete g_map;
    g_map = nullptr;
}

// Makes the map on first request; the caller must hold g_mapLock. The deletion is registered at
// that moment, after the lock was constructed, so at exit it runs before the lock is destroyed.
CSPDisplayInfoMap* MapLocked()
{
    if (!g_map) {
        g_map = new CSPDisplayInfoMap;
        std::atexit(&DeleteSPDisplayInfoMap);
    }
    return g_map;
}

// Needs g_mapLock held. A key asked for the first time gets an empty list. The pointer stays good
// while other keys are added, because the map holds the list through a unique_ptr; it ends with
// the map.
CSP_ListViewDisplayInfo* FindLocked(CSPDisplayInfoMap* map, INT key)
{
    std::unique_ptr<CSP_ListViewDisplayInfo>& list = map->lists[key];
    if (!list) list = std::make_unique<CSP_ListViewDisplayInfo>();
    return list.get();
}

} // namespace

CSPDisplayInfoMap* GetSPDisplayInfoMap()
{
    const CCriticalSection2Guard hold(g_mapLock);
    return MapLocked();
}

// The lock covers finding the list, not the use of it: it is released before the caller works with
// the pointer returned.
CSP_ListViewDisplayInfo* GetSPDisplayInfo(CSPDisplayInfoMap* map, const INT* key)
{
    if (!map || !key) return nullptr;
    const CCriticalSection2Guard hold(g_mapLock);
    return FindLocked(map, *key);
}

CSP_ListViewDisplayInfo* GetSheetSPDisplayInfo()
{
    const INT key = 0;
    return GetSPDisplayInfo(GetSPDisplayInfoMap(), &key);
}

CSP_ListViewDisplayInfo* AttachSPView(INT key)
{
    // Fetched before taking the lock, because GetSPDisplayInfoMap takes and releases the same lock
    // itself.
    CSPDisplayInfoMap* map = GetSPDisplayInfoMap();
    const CCriticalSection2Guard hold(g_mapLock);
    ++map->views[key];
    return FindLocked(map, key);
}

void DetachSPView(INT key)
{
    CSPDisplayInfoMap* map = GetSPDisplayInfoMap();
    const CCriticalSection2Guard hold(g_mapLock);
    size_t& views = map->views[key];
    // Without this test a detach that has no matching attach would wrap the unsigned count round
    // to its largest value.
    if (views == 0) return;
    // The last view empties the list but leaves the object in the map, so pointers to it remain
    // valid and the next view loads the settings again. After two attaches, the first detach
    // changes nothing but the count.
    if (--views == 0) FindLocked(map, key)->Clear();
}

// ---------------------------------------------------------------------------------------------
// The special-pages constraint manager

CSPConstraintMgr* CSPConstraintMgr::GetInstance()
{
    // Destroyed at process exit, which empties its lists.
    static CSPConstraintMgr manager;
    return &manager;
}

CSPConstraintMgr::~CSPConstraintMgr()
{
    for (std::vector<std::string>* list :
         {&m_coverOptions, &m_coverPrintingOptions, &m_exceptionDuplexOptions, &m_paperSizes, &m_paperTypes})
        list->clear();
}

namespace {

bool Holds(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// An element is constrained if any of its options is on a collected list. Paper size and type
// count for each kind, cover and printing options for covers, duplex for exceptions; color, units
// and inserter are not looked at.
bool CSPConstraintMgr::IsElementConstrained(IDataMgr*, const CSPElement* element) const
{
    if (!element) return false;
    switch (element->GetKind()) {
    case CSPElement::kFrontCover:
    case CSPElement::kBackCover:
        return Holds(m_coverOptions, element->GetCoverOption()) ||
               Holds(m_coverPrintingOptions, element->GetPrintingOption()) ||
               Holds(m_paperSizes, element->GetPaperSize()) || Holds(m_paperTypes, element->GetPaperType());
    case CSPElement::kInsert:
        return Holds(m_paperSizes, element->GetPaperSize()) || Holds(m_paperTypes, element->GetPaperType());
    case CSPElement::kException:
        return Holds(m_exceptionDuplexOptions, element->GetExceptionDuplex()) ||
               Holds(m_paperSizes, element->GetPaperSize()) || Holds(m_paperTypes, element->GetPaperType());
    default:
        return false;
    }
}

void CSPConstraintMgr::CollectCoverOptions(IDataMgr* data)
{
    CollectConstrainedOptions(data, "CoverOptions", m_coverOptions);
    CollectConstrainedOptions(data, "CoverPrintingOptions", m_coverPrintingOptions);
}

void CSPConstraintMgr::EmptyPass(IDataMgr*) {}

void CSPConstraintMgr::CollectExceptionOptions(IDataMgr* data)
{
    CollectConstrainedOptions(data, "ExceptionDuplex", m_exceptionDuplexOptions);
}

void CSPConstraintMgr::CollectPaperOptions(IDataMgr* data)
{
    CollectConstrainedOptions(data, "SPPaperSize", m_paperSizes);
    CollectConstrainedOptions(data, "SPPaperType", m_paperTypes);
}

void CSPConstraintMgr::CollectConstrainedOptions(IDataMgr* data, const std::string& feature,
                                                 std::vector<std::string>& target)
{
    if (!data) return;
    CCstOptionsInfo info;
    data->EvaluateRulesEx(nullptr, 0, feature.c_str(), &info);
    const std::list<CCstOptionLevel> records = info.GetList();
    // Hidden and dimmed options are added to what `target` already holds, skipping those present,
    // so the caller has to empty the lists before a new evaluation.
    for (const CCstOptionLevel& record : records)
        if ((record.level == kCstHide || record.level == kCstDimOut) && !Holds(target, record.option))
            target.push_back(record.option);
}

// Collects the options that the rules would block if the three add dialogs were open, whether or
// not they are. The earlier result is cleared first, so without a data manager nothing counts as
// constrained.
void CSPConstraintMgr::EvaluateWithDialogsOpen(IDataMgr* data)
{
    for (std::vector<std::string>* list :
         {&m_coverOptions, &m_coverPrintingOptions, &m_exceptionDuplexOptions, &m_paperSizes, &m_paperTypes})
        list->clear();
    if (!data) return;
    static const char* const kOpen[] = {"IsOpenAddCoversDialog", "IsOpenAddInsertsDialog",
                                        "IsOpenAddExceptionsDialog"};
    // The flags read "True" only while the passes run, whichever way they end.
    struct CRestore
    {
        IDataMgr* data;
        std::string saved[3];
        ~CRestore()
        {
            for (int i = 0; i < 3; ++i) data->SetOptionString(kOpen[i], saved[i]);
        }
    } restore{data, {}};
    // Each flag is saved before it is overwritten, since the destructor of `restore` writes the
    // saved values back on leaving the method. The passes have to stay below this loop to see the
    // flags set.
    for (int i = 0; i < 3; ++i) {
        data->GetOptionString(kOpen[i], restore.saved[i]);
        data->SetOptionString(kOpen[i], "True");
    }
    CollectCoverOptions(data);
    EmptyPass(data);
    CollectExceptionOptions(data);
    CollectPaperOptions(data);
}

} // namespace Zqpf
