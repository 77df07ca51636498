/*
 * Answers questions about paper size, name and printable area by asking the PPD model for
 * attributes of a paper option. Control runs from each query through GetPpdOptionAttribute, which
 * finds the model and maps the option's name, while the hardware margins take their own route
 * through ReadHardwareMargins. Raw bytes are checked for presence, and for length where numbers
 * are read, then copied into local arrays before a result is set, so a failed query leaves the
 * caller's values as they were. Areas are stored as left, top, right, bottom, with heights counted
 * from the bottom edge.
 */
#include "framework/model/paper/CFeature_PaperSize_PS.h"

#include "framework/model/devmodels/CDeviceModel.h"

#include "platform/errors.h"
#include "platform/utf.h"

#include <cstring>
#include <string>

namespace Zqpf {

CFeature_PaperSize_PS::~CFeature_PaperSize_PS() = default;

INT CFeature_PaperSize_PS::GetCustomPaperCode()
{
    return kCustomPaperCode;
}

HRESULT CFeature_PaperSize_PS::SetCustomPaperInDevmode(DEVMODEW* devmode, DWORD size, INT32 width,
                                                       INT32 length, DWORD* result)
{
    const std::string text = std::to_string(ToPoints(width, 1000, true)) + " " +
                             std::to_string(ToPoints(length, 1000, true)) + " 0 0 ShortEdge";
    CDeviceModel* ppd = Model(kCore);
    if (!ppd) return E_FAIL;
    // The pairs borrow the characters of text, which is why it is a named local that lives until
    // SetOptionsInDevmode returns.
    const PRINT_FEATURE_OPTION pairs[] = {{"PageSize", "CustomPageSize"}, {"%CustomPageSize", text.c_str()}};
    DWORD written = 0;
    return ppd->SetOptionsInDevmode(devmode, size, TRUE, pairs, 2, &written, result);
}

HRESULT CFeature_PaperSize_PS::GetPpdOptionAttribute(const char* option, const char* attribute, DWORD* type,
                                                     PBYTE* data, DWORD* size)
{
    CDeviceModel* ppd = Model(kCore);
    if (!ppd || !option) return E_FAIL;
    // Starting from the given name means the option is asked under its own name if MapOptionToCore
    // sets nothing.
    const char* coreOption = option;
    MapOptionToCore(option, &coreOption);
    return ppd->GetOptionAttribute(GetCoreFeatureKeyword(), coreOption, attribute, type, data, size);
}

HRESULT CFeature_PaperSize_PS::GetModelPaperDimension(const char* option, INT32& width, INT32& length)
{
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    if (GetPpdOptionAttribute(option, "PaperDimension", &type, &data, &size) != S_OK || !data ||
        size < 2 * sizeof(INT32))
        return E_FAIL;
    INT32 dimension[2] = {0, 0};
    // Copying the bytes avoids assuming that data is aligned for INT32.
    std::memcpy(dimension, data, sizeof dimension);
    width = dimension[0];
    length = dimension[1];
    return S_OK;
}

bool CFeature_PaperSize_PS::GetModelPaperName(const char* option, LPCWSTR* name)
{
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    // The name handed out points into the attribute's data; no copy is made here.
    if (!name || GetPpdOptionAttribute(option, "DisplayName", &type, &data, &size) != S_OK || !data)
        return false;
    *name = reinterpret_cast<LPCWSTR>(data);
    return true;
}

DWORD CFeature_PaperSize_PS::FindSpoolerForm(const char* option, const FORM_INFO_1W* forms, DWORD count)
{
    LPCWSTR name = nullptr;
    // The value count means no match, as valid indexes end at count - 1: with 3 forms, 3 says none
    // was found.
    if (!forms || !GetModelPaperName(option, &name) || !name) return count;
    for (DWORD i = 0; i < count; ++i)
        if (forms[i].pName && PlvEqualsNoCase(forms[i].pName, name)) return i;
    return count;
}

bool CFeature_PaperSize_PS::ReadHardwareMargins(INT32& side, INT32& edge)
{
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    // All four values must be present, 16 bytes, although only the first and last are used.
    if (GetOptionAttribute("SpecifySize", "HWMargins", &type, &data, &size) != S_OK || !data ||
        size < 4 * sizeof(INT32))
        return false;
    INT32 margins[4] = {0, 0, 0, 0};
    std::memcpy(margins, data, sizeof margins);
    side = margins[0];
    edge = margins[3];
    return true;
}

bool CFeature_PaperSize_PS::ReadCustomImageableArea()
{
    INT32 side = 0, edge = 0;
    if (!ReadHardwareMargins(side, edge)) return false;
    // The margins come off in 64 bits, so the subtraction itself cannot overflow. A sheet of
    // 210000 by 297000 with side 4000 and edge 5000 gives {4000, 292000, 206000, 5000}.
    m_customArea = {side, Length(INT64(m_customLength) - edge), Length(INT64(m_customWidth) - side), edge};
    return true;
}

bool CFeature_PaperSize_PS::SetCenteredImageableArea(CFormInfo& record)
{
    INT32 side = 0, edge = 0;
    if (!ReadHardwareMargins(side, edge)) return false;
    SetArea(record, {side, Length(INT64(record.length) - edge), Length(INT64(record.width) - side), edge});
    return true;
}

bool CFeature_PaperSize_PS::SetModelImageableArea(CFormInfo& record)
{
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    if (GetPpdOptionAttribute(record.keyword.c_str(), "ImageableArea", &type, &data, &size) != S_OK ||
        !data || size < 4 * sizeof(INT32))
        return false;
    INT32 area[4] = {0, 0, 0, 0};
    std::memcpy(area, data, sizeof area);
    // The model's four values are already edges of the area, so they are stored in their given
    // order with nothing subtracted.
    SetArea(record, {area[0], area[1], area[2], area[3]});
    return true;
}

} // namespace Zqpf
