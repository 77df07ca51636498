/*
 * Derives paper sizes and printable areas from attributes of "PaperSize" that the description
 * gives in master units. ReadPair handles attributes with two numbers and ReadCustomAttribute the
 * single numbers of "SpecifySize"; both scale to micrometres with the value that GetMasterUnits
 * reads once and keeps. Areas are built as left, top, right, bottom, with heights counted from the
 * bottom edge, and go to a form record or to m_customArea. ApplyNoMargins and
 * ApplySpecifiedMargins replace a record's area using the margin settings, so the record's width
 * and length must be set before them.
 */
#include "framework/model/paper/CFeature_PaperSize_Uni.h"

#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/features/feature_text.h"
#include "framework/model/paper/paper_units.h"

#include "platform/errors.h"

#include <algorithm>
#include <list>

namespace Zqpf {

CFeature_PaperSize_Uni::~CFeature_PaperSize_Uni() = default;

INT CFeature_PaperSize_Uni::GetCustomPaperCode()
{
    return GetUserPaperCode();
}

HRESULT CFeature_PaperSize_Uni::SetCustomPaperInDevmode(DEVMODEW* devmode, DWORD size, INT32 width,
                                                        INT32 length, DWORD*)
{
    return SetUserPaperInDevmode(devmode, size, width, length);
}

INT32 CFeature_PaperSize_Uni::GetMasterUnits()
{
    // Zero marks the value as not yet read. It cannot be a stored result, since anything below 100
    // is replaced by the default.
    if (m_masterUnits != 0) return m_masterUnits;
    std::string text;
    INT32 x = 0, y = 0;
    // Only x is kept, and it scales both directions; y is parsed just because the attribute holds
    // a pair.
    if (!m_owner || m_owner->GetGlobalAttributeString("*MasterUnits:", text) != S_OK ||
        !ParseUnitPair(text, x, y))
        x = kDefaultMasterUnits;
    // Fewer than 100 units an inch would make the conversion divide by zero.
    m_masterUnits = x < 100 ? kDefaultMasterUnits : x;
    return m_masterUnits;
}

bool CFeature_PaperSize_Uni::ParseUnitPair(std::string_view text, INT32& x, INT32& y)
{
    // The namespace qualifier is needed: the bare name would find this member and call itself
    // without end.
    return Zqpf::ParseUnitPair(text, x, y);
}

bool CFeature_PaperSize_Uni::ReadPair(const std::string& option, const char* attribute, INT32& x, INT32& y)
{
    std::string text;
    // Parsing into locals leaves x and y untouched when the attribute is missing or is not a pair.
    INT32 first = 0, second = 0;
    if (!m_owner || !GetOptionAttributeText(m_owner, "PaperSize", option, attribute, text) ||
        !ParseUnitPair(text, first, second))
        return false;
    x = MasterUnitsToMicrometres(first, GetMasterUnits());
    y = MasterUnitsToMicrometres(second, GetMasterUnits());
    return true;
}

HRESULT CFeature_PaperSize_Uni::GetModelPaperDimension(const char* option, INT32& width, INT32& length)
{
    if (!option) return E_FAIL;
    return ReadPair(option, "*PageDimensions:", width, length) ? S_OK : E_FAIL;
}

bool CFeature_PaperSize_Uni::GetModelPaperName(const char* option, LPCWSTR* name)
{
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    // The type is checked as well as the pointer, because the bytes are handed out as wide
    // characters. The caller gets a pointer into that data, not a copy.
    if (!name || !m_owner ||
        m_owner->GetOptionAttribute(GetName(), option, "*rcRegisterNameID:", &type, &data, &size) != S_OK ||
        !data || type != kADT_UNICODE)
        return false;
    *name = reinterpret_cast<LPCWSTR>(data);
    return true;
}

HRESULT CFeature_PaperSize_Uni::GetModelOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option)
{
    const HRESULT answer = CFeature_PaperSize::GetModelOptionFromDevmode(devmode, size, option);
    // The base class answers first, and only a successful answer is changed: the user paper code
    // selects "SpecifySize" whatever option the base found. The literal lives as long as the
    // program, so the pointer stays valid.
    if (answer == S_OK && option && GetDevmodePaperCode(devmode, size) == GetUserPaperCode())
        *option = "SpecifySize";
    return answer;
}

bool CFeature_PaperSize_Uni::ReadCustomAttribute(const char* attribute, INT32& value)
{
    std::string text;
    if (!m_owner || !GetOptionAttributeText(m_owner, "PaperSize", "SpecifySize", attribute, text))
        return false;
    value = MasterUnitsToMicrometres(LeadingDecimal(text), GetMasterUnits());
    return true;
}

INT32 CFeature_PaperSize_Uni::GetCustomPaperAttribute(const char* attribute)
{
    // A missing attribute and a true 0 look alike to callers of this method.
    // ReadCustomImageableArea must tell them apart, so it calls ReadCustomAttribute directly.
    INT32 value = 0;
    return ReadCustomAttribute(attribute, value) ? value : 0;
}

INT32 CFeature_PaperSize_Uni::GetCustomOriginX()
{
    return GetCustomPaperAttribute("*CustPrintableOriginX:");
}

INT32 CFeature_PaperSize_Uni::GetCustomOriginY()
{
    return GetCustomPaperAttribute("*CustPrintableOriginY:");
}

INT32 CFeature_PaperSize_Uni::GetMaxPrintableWidth()
{
    return GetCustomPaperAttribute("*MaxPrintableWidth:");
}

void CFeature_PaperSize_Uni::CentreArea(CFormInfo* record, INT32 width, INT32 length, INT32 originX,
                                        INT32 originY, INT32 maxWidth)
{
    // The printable width is centred and at most the maximum printable width.
    const UINT32 w = static_cast<UINT32>(width);
    // With width 330000, origin 5000 and maximum 300000, the printable width of 320000 is too
    // large, so the origin moves to (330000 - 300000) / 2 = 15000 and the right edge to 315000.
    // Within the maximum, the given origin stays.
    if (w - 2 * static_cast<UINT32>(originX) > static_cast<UINT32>(maxWidth))
        originX = static_cast<INT32>((w - static_cast<UINT32>(maxWidth)) / 2);
    // originX serves as both the left and right margin and originY as both top and bottom, which
    // is what centres the area.
    const std::array<INT32, 4> area = {originX, Length(INT64(length) - originY),
                                       Length(INT64(width) - originX), originY};
    // A null record selects the custom size, whose area is kept in the feature itself.
    if (record)
        SetArea(*record, area);
    else
        m_customArea = area;
}

bool CFeature_PaperSize_Uni::ReadCustomImageableArea()
{
    INT32 originX = 0, originY = 0, maxWidth = 0;
    // All three values are needed; if one is missing, m_customArea keeps its former value.
    if (!ReadCustomAttribute("*CustPrintableOriginX:", originX) ||
        !ReadCustomAttribute("*CustPrintableOriginY:", originY) ||
        !ReadCustomAttribute("*MaxPrintableWidth:", maxWidth))
        return false;
    CentreArea(nullptr, m_customWidth, m_customLength, originX, originY, maxWidth);
    return true;
}

bool CFeature_PaperSize_Uni::SetCenteredImageableArea(CFormInfo& record)
{
    CentreArea(&record, record.width, record.length, GetCustomOriginX(), GetCustomOriginY(),
               GetMaxPrintableWidth());
    return true;
}

bool CFeature_PaperSize_Uni::SetModelImageableArea(CFormInfo& record)
{
    INT32 originX = 0, originY = 0, areaX = 0, areaY = 0;
    if (!ReadPair(record.keyword, "*PrintableOrigin:", originX, originY) ||
        !ReadPair(record.keyword, "*PrintableArea:", areaX, areaY))
        return false;
    // The description gives an origin and an extent, so the far edges are sums, taken in 64 bits
    // to avoid overflow. Origin 4000, 5000 and extent 202000, 287000 give {4000, 292000, 206000,
    // 5000}.
    SetArea(record, {originX, Length(INT64(originY) + areaY), Length(INT64(originX) + areaX), originY});
    return true;
}

bool CFeature_PaperSize_Uni::ApplyNoMargins(CFormInfo& record)
{
    std::string margins;
    // False means that the setting could not be read. True does not mean the area changed: with a
    // value other than "None" the record is left alone.
    if (!m_owner || m_owner->GetOptionString("Margins", margins) != S_OK) return false;
    if (margins == "None") SetArea(record, {0, record.length, record.width, 0});
    return true;
}

bool CFeature_PaperSize_Uni::ApplySpecifiedMargins(CFormInfo& record)
{
    std::string specify;
    if (!m_owner || m_owner->GetOptionString("SpecifyMargins", specify) != S_OK) return false;
    // Specified margins that are not switched on count as success, with the area unchanged.
    if (specify != "On") return true;
    const std::string entry = GetMarginsEntryName(record);
    // Each margin starts at 0, so one that is not set by its read takes nothing off the sheet.
    INT left = 0, right = 0, top = 0, bottom = 0;
    (void)m_owner->GetOptionInt(entry + "_Left", left);
    (void)m_owner->GetOptionInt(entry + "_Right", right);
    (void)m_owner->GetOptionInt(entry + "_Top", top);
    (void)m_owner->GetOptionInt(entry + "_Bottom", bottom);
    const auto micrometres = [](INT64 value) {
        // A margin times 100 can exceed the INT32 range, so the 64-bit result is held at its ends:
        // 30000000 becomes 3000000000, stored as 2147483647.
        return static_cast<INT32>(std::clamp<INT64>(value, INT32_MIN, INT32_MAX));
    };
    // Margins are multiplied by 100 to match the record's micrometres. On a sheet of 210000 by
    // 297000, left 50, right 40, top 60 and bottom 70 give {5000, 291000, 206000, 7000}.
    SetArea(record, {micrometres(INT64(left) * 100), micrometres(record.length - INT64(top) * 100),
                     micrometres(record.width - INT64(right) * 100), micrometres(INT64(bottom) * 100)});
    return true;
}

std::string CFeature_PaperSize_Uni::GetMarginsEntryName(const CFormInfo& record)
{
    std::string perPaper;
    if (m_owner && m_owner->GetOptionString("SpecifyMarginsPaperSize", perPaper) == S_OK &&
        perPaper == "On") {
        // Entries are numbered from 1 without gaps, as the search ends at the first one whose
        // paper cannot be read: if entry 3 is missing, entry 4 is not looked at.
        for (int i = 1; i <= 99; ++i) {
            const std::string entry = "MarginsEntry" + std::to_string(i);
            std::string paper;
            if (m_owner->GetOptionString(entry + "_PaperSize", paper) != S_OK) break;
            // The first entry for this paper wins. Its name is a prefix, to which the caller adds
            // "_Left" and the like, as in "MarginsEntry2_Left".
            if (paper == record.keyword) return entry;
        }
    }
    // Without a matching entry the paper uses the shared settings, such as "Margins_Left".
    return "Margins";
}

} // namespace Zqpf
