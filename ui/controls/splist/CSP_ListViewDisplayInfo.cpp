#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"

#include "framework/ddm/special_page_records.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/ICstHandler.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>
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

void FillTable(std::map<UINT, std::string>& table, IDataMgr* data, const std::vector<std::string>& features,
               UINT mask)
{
    table.clear();
    for (const std::string& feature : features) {
        std::vector<std::string> options;
        if (FAILED(data->GetOptionNames(feature, options, 0))) continue;
        for (const std::string& option : options) {
            INT code = 0;
            if (OptionCode(data, feature, option, code)) table[static_cast<UINT>(code) & mask] = option;
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Elements

CSPElement::CSPElement(INT kind, std::string paperSize, std::string paperColor, std::string paperType,
                       std::string units, INT customLength, INT customWidth)
    : m_kind(kind), m_paperSize(std::move(paperSize)), m_paperColor(std::move(paperColor)),
      m_paperType(std::move(paperType)), m_units(std::move(units)), m_customLength(customLength),
      m_customWidth(customWidth)
{
}

CSPElement::~CSPElement() = default;

std::u16string CSPElement::GetColumnText(int column, IDataMgr* data) const
{
    switch (column) {
    case 0:
        return GetPageText(data);
    case 1:
        return GetKindText(data);
    case 2:
        return GetSummary(data);
    default:
        return {};
    }
}

bool CSPElement::IsDifferent(const CSPElement* other) const
{
    return !other || !SameBase(*other);
}

bool CSPElement::SameBase(const CSPElement& other) const
{
    return m_kind == other.m_kind && m_paperSize == other.m_paperSize && m_paperColor == other.m_paperColor &&
           m_paperType == other.m_paperType && m_units == other.m_units &&
           m_customLength == other.m_customLength && m_customWidth == other.m_customWidth;
}

std::u16string CSPElement::PaperText(IDataMgr* data, const std::string& inserter) const
{
    if (inserter == "On" && data) {
        ICstHandler* rules = data->GetCstHandler();
        if (!rules || rules->GetFeatureConstraintLevel("SPTray8Inserter") != 10)
            return FeatureName(data, "SPTray8Inserter");
    }
    std::u16string size = m_paperSize == "SpecifySize"
                              ? FormatSPCustomSize(m_customWidth, m_customLength, m_units, data)
                              : OptionName(data, "SPPaperSize", m_paperSize);
    std::u16string color = OptionName(data, "SPPaperColor", m_paperColor);
    if (m_paperColor.find("Custom") != std::string::npos) color = PlugInString(data, kStrCustomColor) + color;
    std::u16string type =
        OptionName(data, "SPPaperType", m_paperType) + FormatSequenceSuffix(data, m_paperType);
    if (m_paperType.find("Custom") != std::string::npos) type = PlugInString(data, kStrCustomType) + type;
    return size + u", " + color + u", " + type;
}

CSP_CoverElement::CSP_CoverElement(std::string coverOption, std::string paperSize, std::string paperColor,
                                   std::string paperType, std::string printingOption, std::string inserter,
                                   std::string units, INT customLength, INT customWidth, INT kind)
    : CSPElement(kind, std::move(paperSize), std::move(paperColor), std::move(paperType), std::move(units),
                 customLength, customWidth),
      m_coverOption(std::move(coverOption)), m_printingOption(std::move(printingOption)),
      m_inserter(std::move(inserter))
{
}

bool CSP_CoverElement::IsDifferent(const CSPElement* other) const
{
    return !other || !SameBase(*other) || m_coverOption != other->GetCoverOption() ||
           m_printingOption != other->GetPrintingOption() || m_inserter != other->GetInserter();
}

std::unique_ptr<CSPElement> CSP_CoverElement::Clone() const
{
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
                                     INT quantity, INT page, INT customLength, INT customWidth)
    : CSPElement(kInsert, std::move(paperSize), std::move(paperColor), std::move(paperType), std::move(units),
                 customLength, customWidth),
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
                                           INT firstPage, INT lastPage, INT customLength, INT customWidth)
    : CSPElement(kException, std::move(paperSize), std::move(paperColor), std::move(paperType),
                 std::move(units), customLength, customWidth),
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
    return m_firstPage < m_lastPage ? Digits(m_firstPage) + u"-" + Digits(m_lastPage) : Digits(m_firstPage);
}

std::u16string CSP_ExceptionElement::GetKindText(IDataMgr* data) const
{
    return PlugInString(data, kStrExceptionKind);
}

std::u16string CSP_ExceptionElement::GetSummary(IDataMgr* data) const
{
    std::u16string text = PaperText(data, std::string());
    if (m_duplex != "None") text = OptionName(data, "ExceptionDuplex", m_duplex) + u"; " + text;
    return text;
}

std::u16string FormatSPCustomSize(INT width, INT length, const std::string& units, IDataMgr* data)
{
    std::u16string separator = u".";
    if (data) data->GetOptionW("DecimalComma", separator);
    const char* format = nullptr;
    std::u16string word;
    auto shown = [&units](INT v) -> double {
        if (units == "Millimeter") return v / 10.0;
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
        return {};
    }
    auto number = [&](INT v) {
        char buffer[64] = {};
        std::snprintf(buffer, sizeof buffer, format, shown(v));
        std::u16string text = Utf8ToWString(buffer);
        const size_t dot = text.find(u'.');
        if (dot != std::u16string::npos) text.replace(dot, 1, separator);
        return text;
    };
    return number(width) + u" x " + number(length) + u" " + word;
}

bool IsTabPaperType(const std::string& paperType)
{
    static const char* const kTabs[] = {"Tab1", "Tab2", "Tab3", "Tab4", "Tab1Exception", "Tab2Exception"};
    for (const char* tab : kTabs)
        if (paperType == tab) return true;
    return false;
}

std::u16string FormatSequenceSuffix(IDataMgr* data, const std::string& paperType)
{
    if (!data || !IsTabPaperType(paperType)) return {};
    INT number = 0;
    if (FAILED(data->GetOptionInt("NumberInSequence", number))) number = 0;
    return FeatureName(data, "Parentheses_Left") + Digits(number) + FeatureName(data, "Parentheses_Right");
}

// ---------------------------------------------------------------------------------------------
// The list

CSP_ListViewDisplayInfo::CSP_ListViewDisplayInfo() = default;
CSP_ListViewDisplayInfo::~CSP_ListViewDisplayInfo() = default;

void CSP_ListViewDisplayInfo::LoadOptionCodes(IDataMgr* data)
{
    if (!data) return;
    FillTable(m_coverOptions, data, {"CoverOptions"}, 0xFF);
    FillTable(m_paperSizes, data, {"SPPaperSize", "SPPaperSize2nd"}, 0xFFFF);
    FillTable(m_paperColors, data, {"SPPaperColor", "SPPaperColor2nd"}, 0xFF);
    FillTable(m_paperTypes, data, {"SPPaperType", "SPPaperType2nd"}, 0xFF);
    FillTable(m_printingOptions, data, {"CoverPrintingOptions", "BackCoverPrintingOptions"}, 0xFF);
    FillTable(m_insertOptions, data, {"InsertOptions"}, 0xFF);
    FillTable(m_duplex, data, {"ExceptionDuplex"}, 0xFF);
    FillTable(m_inserter, data, {"SPTray8Inserter", "SPTray8Inserter2nd"}, 0xFF);
    FillTable(m_units, data, {"Units"}, 0xFF);
}

UINT CSP_ListViewDisplayInfo::FindCode(const CCodeTable& table, const std::string& keyword)
{
    for (const auto& [code, name] : table)
        if (name == keyword) return code;
    return 0;
}

std::string CSP_ListViewDisplayInfo::FindName(const CCodeTable& table, UINT code)
{
    const auto found = table.find(code);
    return found == table.end() ? std::string() : found->second;
}

bool CSP_ListViewDisplayInfo::LoadFromModel(IDataMgr* data)
{
    if (!data) return false;
    std::vector<BYTE> bytes(kPackedSize, 0);
    DWORD size = kPackedSize;
    if (FAILED(data->GetFeatureData("SpecialPagesSummary", bytes.data(), &size))) size = 0;
    if (size > kPackedSize) size = kPackedSize;
    bytes.resize(size);
    if (!m_packed.empty() && m_packed.size() >= bytes.size() &&
        std::equal(bytes.begin(), bytes.end(), m_packed.begin()))
        return true; // the list is what the settings hold
    m_packed.assign(kPackedSize, 0);
    std::copy(bytes.begin(), bytes.end(), m_packed.begin());

    LoadOptionCodes(data);
    m_undo.clear();
    m_entries.clear();
    SpecialPageRecordList records;
    if (size >= 5) ParseSpecialPageRecords(records, m_packed.data(), size);
    for (const SpecialPageRecord& r : records.records) {
        switch (r.type) {
        case kSpecialPageFrontCover:
        case kSpecialPageBackCover:
            m_entries.push_back(std::make_unique<CSP_CoverElement>(
                FindName(m_coverOptions, r.options), FindName(m_paperSizes, r.paperSize),
                FindName(m_paperColors, r.paperColor), FindName(m_paperTypes, r.paperType),
                FindName(m_printingOptions, r.printingOptions), FindName(m_inserter, r.inserterTray),
                FindName(m_units, r.units), r.customFirst, r.customSecond, r.type));
            break;
        case kSpecialPageInsert:
            m_entries.push_back(std::make_unique<CSP_InsertElement>(
                FindName(m_insertOptions, r.options), FindName(m_paperSizes, r.paperSize),
                FindName(m_paperColors, r.paperColor), FindName(m_paperTypes, r.paperType),
                FindName(m_inserter, r.inserterTray), FindName(m_units, r.units), r.numberFirst,
                r.numberSecond, r.customFirst, r.customSecond));
            break;
        case kSpecialPageException:
            m_entries.push_back(std::make_unique<CSP_ExceptionElement>(
                FindName(m_paperSizes, r.paperSize), FindName(m_paperColors, r.paperColor),
                FindName(m_paperTypes, r.paperType), FindName(m_duplex, r.duplex), FindName(m_units, r.units),
                r.numberFirst, r.numberSecond, r.customFirst, r.customSecond));
            break;
        default:
            break; // the end entry
        }
    }
    if (!m_entries.empty()) {
        m_entries.front()->SetSelectState(CSPElement::kSelected);
        WriteCoverOptions(data);
        LinkBothCoverSelection();
        INT number = 0;
        if (SUCCEEDED(data->GetOptionInt("NumberInSequence", number))) m_numberInSequence = number;
    }
    SetListChanged(true);
    return true;
}

const BYTE* CSP_ListViewDisplayInfo::PackList(DWORD* size)
{
    m_packed.assign(kPackedSize, 0);
    UINT32 count = 0;
    size_t at = 4;
    for (const std::unique_ptr<CSPElement>& e : m_entries) {
        BYTE* r = m_packed.data() + at;
        const INT kind = e->GetKind();
        // The list never holds more than its limits, which the buffer's size is made for; an
        // entry that would not fit (and the end byte) is left out rather than written past it.
        const size_t length = kind == CSPElement::kInsert      ? kInsertRecord
                              : kind == CSPElement::kException ? kExceptionRecord
                                                               : kCoverRecord;
        if (length + 1 > kPackedSize - at) break;
        if (kind == CSPElement::kInsert) {
            r[0] = kSpecialPageInsert;
            r[1] = kInsertRecord;
            r[2] = static_cast<BYTE>(FindCode(m_insertOptions, e->GetInsertOption()));
            Put16(r + 3, static_cast<INT>(FindCode(m_paperSizes, e->GetPaperSize())));
            r[5] = static_cast<BYTE>(FindCode(m_paperColors, e->GetPaperColor()));
            r[6] = static_cast<BYTE>(FindCode(m_paperTypes, e->GetPaperType()));
            r[7] = static_cast<BYTE>(FindCode(m_inserter, e->GetInserter()));
            r[8] = static_cast<BYTE>(FindCode(m_units, e->GetUnits()));
            Put16(r + 9, e->GetInsertQuantity());
            Put16(r + 11, e->GetInsertPage());
            Put16(r + 13, e->GetCustomLength());
            Put16(r + 15, e->GetCustomWidth());
        } else if (kind == CSPElement::kException) {
            r[0] = kSpecialPageException;
            r[1] = kExceptionRecord;
            Put16(r + 2, static_cast<INT>(FindCode(m_paperSizes, e->GetPaperSize())));
            r[4] = static_cast<BYTE>(FindCode(m_paperColors, e->GetPaperColor()));
            r[5] = static_cast<BYTE>(FindCode(m_paperTypes, e->GetPaperType()));
            r[6] = static_cast<BYTE>(FindCode(m_duplex, e->GetExceptionDuplex()));
            r[7] = static_cast<BYTE>(FindCode(m_units, e->GetUnits()));
            Put16(r + 8, e->GetFirstPage());
            Put16(r + 10, e->GetLastPage());
            Put16(r + 12, e->GetCustomLength());
            Put16(r + 14, e->GetCustomWidth());
        } else {
            r[0] = kind == CSPElement::kFrontCover ? kSpecialPageFrontCover : kSpecialPageBackCover;
            r[1] = kCoverRecord;
            r[2] = static_cast<BYTE>(FindCode(m_coverOptions, e->GetCoverOption()));
            Put16(r + 3, static_cast<INT>(FindCode(m_paperSizes, e->GetPaperSize())));
            r[5] = static_cast<BYTE>(FindCode(m_paperColors, e->GetPaperColor()));
            r[6] = static_cast<BYTE>(FindCode(m_paperTypes, e->GetPaperType()));
            r[7] = static_cast<BYTE>(FindCode(m_printingOptions, e->GetPrintingOption()));
            r[8] = static_cast<BYTE>(FindCode(m_inserter, e->GetInserter()));
            r[9] = static_cast<BYTE>(FindCode(m_units, e->GetUnits()));
            Put16(r + 10, e->GetCustomLength());
            Put16(r + 12, e->GetCustomWidth());
        }
        at += length;
        ++count;
    }
    // The count says what was written.
    std::memcpy(m_packed.data(), &count, sizeof count);
    m_packed[at] = kSpecialPageEnd;
    if (size) *size = kPackedSize;
    return m_packed.data();
}

void CSP_ListViewDisplayInfo::Reset()
{
    m_packed.clear();
    m_entries.clear();
    m_undo.clear();
    m_lastOperation = kOpNone;
    m_pendingOperation = kOpNone;
    m_changed = false;
    ++m_revision;
}

bool CSP_ListViewDisplayInfo::UpdateNumberInSequence(IDataMgr* data)
{
    INT number = 0;
    if (!data || FAILED(data->GetOptionInt("NumberInSequence", number))) return false;
    const bool changed = number != m_numberInSequence;
    m_numberInSequence = number;
    return changed;
}

bool CSP_ListViewDisplayInfo::HasSelection() const
{
    for (const std::unique_ptr<CSPElement>& e : m_entries)
        if (e->GetSelectState() == CSPElement::kSelected) return true;
    return false;
}

INT CSP_ListViewDisplayInfo::GetSelectionKind(INT* count) const
{
    INT kind = kKindMixed;
    INT selected = 0;
    for (const std::unique_ptr<CSPElement>& e : m_entries) {
        if (e->GetSelectState() != CSPElement::kSelected) continue;
        const INT k = e->GetKind();
        if (selected++ == 0) {
            kind = k;
        } else if (kind == CSPElement::kFrontCover || kind == CSPElement::kBackCover) {
            if (k != CSPElement::kFrontCover && k != CSPElement::kBackCover) kind = kKindMixed;
        } else if (k != kind) {
            kind = kKindMixed;
        }
    }
    if (count) *count = selected;
    return kind;
}

bool CSP_ListViewDisplayInfo::HasEditableSelection() const
{
    INT count = 0;
    return GetSelectionKind(&count) != kKindMixed && count > 0;
}

bool CSP_ListViewDisplayInfo::CanAddInsert() const
{
    size_t inserts = 0;
    for (const std::unique_ptr<CSPElement>& e : m_entries) inserts += e->GetKind() == CSPElement::kInsert;
    return inserts < kMaxInserts;
}

bool CSP_ListViewDisplayInfo::CanAddException() const
{
    size_t exceptions = 0;
    for (const std::unique_ptr<CSPElement>& e : m_entries)
        exceptions += e->GetKind() == CSPElement::kException;
    return exceptions < kMaxExceptions;
}

bool CSP_ListViewDisplayInfo::CanMoveSelectionUp(IDataMgr*) const
{
    return HasSelection() && m_entries.front()->GetSelectState() != CSPElement::kSelected;
}

bool CSP_ListViewDisplayInfo::CanMoveSelectionDown(IDataMgr*) const
{
    return HasSelection() && m_entries.back()->GetSelectState() != CSPElement::kSelected;
}

bool CSP_ListViewDisplayInfo::CanUndo(IDataMgr*) const
{
    return m_lastOperation != kOpNone && m_lastOperation != kOpUndo;
}

void CSP_ListViewDisplayInfo::SaveUndo()
{
    m_undo.clear();
    for (const std::unique_ptr<CSPElement>& e : m_entries) m_undo.push_back(e->Clone());
}

void CSP_ListViewDisplayInfo::WriteCoverOptions(IDataMgr* data)
{
    if (!data) return;
    const CSPElement* first = m_entries.empty() ? nullptr : m_entries.front().get();
    const bool cover =
        first && (first->GetKind() == CSPElement::kFrontCover || first->GetKind() == CSPElement::kBackCover);
    data->SetOptionString("CoverOptions", cover ? first->GetCoverOption() : std::string("None"));
}

bool CSP_ListViewDisplayInfo::DeleteSelected(IDataMgr* data)
{
    if (m_entries.empty() || !HasSelection()) return false;
    SaveUndo();
    // Walking the entries in their places: at the focused row's place the next entry takes the
    // selection, unless it goes too (then the place moves on with it).
    std::vector<std::unique_ptr<CSPElement>> kept;
    bool picked = false;
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (m_entries[i]->GetSelectState() != CSPElement::kSelected) kept.push_back(std::move(m_entries[i]));
        if (picked || i + 1 >= count || static_cast<INT>(i) != m_focusedRow) continue;
        CSPElement* next = m_entries[i + 1].get();
        if (next->GetSelectState() == CSPElement::kSelected) {
            ++m_focusedRow;
        } else {
            next->SetSelectState(CSPElement::kSelected);
            picked = true;
            kept.push_back(std::move(m_entries[++i]));
        }
    }
    m_entries = std::move(kept);
    if (!picked && !m_entries.empty()) m_entries.back()->SetSelectState(CSPElement::kSelected);
    SetListChanged(true);
    WriteCoverOptions(data);
    LinkBothCoverSelection();
    return true;
}

bool CSP_ListViewDisplayInfo::DeleteAll(IDataMgr*)
{
    if (m_entries.empty()) return false;
    m_undo = std::move(m_entries);
    m_entries.clear();
    SetListChanged(true);
    return true;
}

bool CSP_ListViewDisplayInfo::MoveSelectionUp()
{
    SaveUndo();
    for (size_t i = 1; i < m_entries.size(); ++i)
        if (m_entries[i]->GetSelectState() == CSPElement::kSelected)
            std::swap(m_entries[i - 1], m_entries[i]);
    SetListChanged(true);
    return true;
}

bool CSP_ListViewDisplayInfo::MoveSelectionDown()
{
    SaveUndo();
    for (size_t i = m_entries.size(); i-- > 1;)
        if (m_entries[i - 1]->GetSelectState() == CSPElement::kSelected)
            std::swap(m_entries[i - 1], m_entries[i]);
    SetListChanged(true);
    return true;
}

bool CSP_ListViewDisplayInfo::Undo(IDataMgr* data)
{
    if (m_lastOperation == kOpNone || m_lastOperation == kOpUndo) return false;
    if (m_lastOperation == kOpAddCovers || m_lastOperation == kOpAddInserts ||
        m_lastOperation == kOpAddExceptions) {
        for (const std::unique_ptr<CSPElement>& u : m_undo) u->SetSelectState(0);
        // The place of the addition: the copy of the entry that stood before the first entry
        // the copies do not hold.
        CSPElement* before = m_undo.empty() ? nullptr : m_undo.front().get();
        CSPElement* mark = nullptr;
        bool stopped = false;
        for (const std::unique_ptr<CSPElement>& e : m_entries) {
            CSPElement* same = nullptr;
            for (const std::unique_ptr<CSPElement>& u : m_undo)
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
        if (!stopped && !m_undo.empty()) mark = m_undo.front().get();
        if (mark) mark->SetSelectState(CSPElement::kSelected);
    }
    m_entries = std::move(m_undo);
    m_undo.clear();
    LinkBothCoverSelection();
    SetListChanged(true);
    WriteCoverOptions(data);
    return true;
}

void CSP_ListViewDisplayInfo::LinkBothCoverSelection()
{
    if (m_entries.size() < 2) return;
    CSPElement* first = m_entries.front().get();
    CSPElement* last = m_entries.back().get();
    if (last->GetKind() != CSPElement::kBackCover || last->GetCoverOption() != "Both" ||
        first->GetKind() != CSPElement::kFrontCover)
        return;
    if (last->GetSelectState() == CSPElement::kSelected)
        first->SetSelectState(CSPElement::kSelected);
    else if (first->GetSelectState() == CSPElement::kSelected)
        last->SetSelectState(CSPElement::kSelected);
}

namespace {

// The lists by key, with the views that show each; one lock guards both.
struct CSPDisplayInfoMap
{
    std::mutex lock;
    std::map<INT, std::unique_ptr<CSP_ListViewDisplayInfo>> lists;
    std::map<INT, size_t> views;

    CSP_ListViewDisplayInfo* Find(INT key)
    {
        std::unique_ptr<CSP_ListViewDisplayInfo>& list = lists[key];
        if (!list) list = std::make_unique<CSP_ListViewDisplayInfo>();
        return list.get();
    }
};

CSPDisplayInfoMap& DisplayInfoMap()
{
    static CSPDisplayInfoMap map;
    return map;
}

} // namespace

CSP_ListViewDisplayInfo* GetSPDisplayInfo(INT key)
{
    CSPDisplayInfoMap& map = DisplayInfoMap();
    const std::lock_guard<std::mutex> hold(map.lock);
    return map.Find(key);
}

CSP_ListViewDisplayInfo* AttachSPView(INT key)
{
    CSPDisplayInfoMap& map = DisplayInfoMap();
    const std::lock_guard<std::mutex> hold(map.lock);
    ++map.views[key];
    return map.Find(key);
}

void DetachSPView(INT key)
{
    CSPDisplayInfoMap& map = DisplayInfoMap();
    const std::lock_guard<std::mutex> hold(map.lock);
    size_t& views = map.views[key];
    if (views == 0) return;
    if (--views == 0) map.Find(key)->Reset();
}

// ---------------------------------------------------------------------------------------------
// Rules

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

bool CSPConstraintMgr::IsElementConstrained(IDataMgr*, const CSPElement*) const
{
    // The test of an element's values against the lists comes with the rules that fill them.
    return false;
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

void CSPConstraintMgr::CollectConstrainedOptions(IDataMgr*, const std::string&, std::vector<std::string>&)
{
    // The rules' answer for the special-page features comes with the special pages.
}

void CSPConstraintMgr::EvaluateWithDialogsOpen(IDataMgr* data)
{
    for (std::vector<std::string>* list :
         {&m_coverOptions, &m_coverPrintingOptions, &m_exceptionDuplexOptions, &m_paperSizes, &m_paperTypes})
        list->clear();
    if (!data) return;
    static const char* const kOpen[] = {"IsOpenAddCoversDialog", "IsOpenAddInsertsDialog",
                                        "IsOpenAddExceptionsDialog"};
    std::string saved[3];
    bool read[3] = {};
    for (int i = 0; i < 3; ++i) {
        read[i] = SUCCEEDED(data->GetOptionString(kOpen[i], saved[i]));
        data->SetOptionString(kOpen[i], "True");
    }
    CollectCoverOptions(data);
    EmptyPass(data);
    CollectExceptionOptions(data);
    CollectPaperOptions(data);
    for (int i = 0; i < 3; ++i)
        if (read[i]) data->SetOptionString(kOpen[i], saved[i]);
}

void LoadSPCapabilityLists(CSPCapabilityLists& lists, IDataMgr*)
{
    lists.lists.clear();
}

void EvaluateSPConstraints(const CSPCapabilityLists&) {}

} // namespace Zqpf
