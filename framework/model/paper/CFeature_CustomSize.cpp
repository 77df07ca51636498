/*
 * Supplies the smallest and largest custom paper width or length as text and passes every other
 * attribute on to the base class. A request goes through LoadLimits, which picks the description
 * or the PPD as the source, and the chosen loader fills the two member strings. The answer points
 * into those strings, so the caller gets no copy of its own.
 */
#include "framework/model/paper/CFeature_CustomSize.h"

#include "framework/model/devmodels/CDeviceModel.h"
#include "framework/model/devmodels/CDeviceModelContainer.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/features/feature_text.h"

#include "platform/errors.h"
#include "platform/printcore.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace Zqpf {

namespace {

constexpr std::string_view kMinValue = "*MinValue:";
constexpr std::string_view kMaxValue = "*MaxValue:";

} // namespace

CFeature_CustomSize::~CFeature_CustomSize() = default;

HRESULT CFeature_CustomSize::DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size)
{
    const bool minimum = name && kMinValue == name;
    // A null name matches neither limit and goes to the base class.
    if (!minimum && !(name && kMaxValue == name))
        return CFeature_PlugIn::DoGetFeatureAttribute(name, type, data, size);
    if (!data) return E_FAIL;
    const HRESULT loaded = LoadLimits();
    if (loaded != S_OK) return loaded;
    std::string& text = minimum ? m_minValue : m_maxValue;
    if (type) *type = kTypeText;
    *data = reinterpret_cast<PBYTE>(text.data());
    if (size) *size = static_cast<DWORD>(text.size());
    return S_OK;
}

HRESULT CFeature_CustomSize::LoadLimits()
{
    const bool unidrv = m_container && m_container->IsUnidrv();
    // The condition groups as (unidrv || DescriptionGivesLimits()), so the version is not read
    // under Unidrv.
    return unidrv || DescriptionGivesLimits() ? LoadFromDescription() : LoadFromPpd();
}

bool CFeature_CustomSize::DescriptionGivesLimits()
{
    std::string version;
    if (!m_owner || m_owner->GetGlobalAttributeString("*DXDSpecVersion:", version) != S_OK) return false;
    double value = 0;
    const auto [end, error] = std::from_chars(version.data(), version.data() + version.size(), value);
    // A version that does not start with a number counts as 0 and so selects the PPD.
    if (error != std::errc()) value = 0;
    // The tolerance absorbs rounding: "1.2" gives 0 and passes, "1.1" gives about 0.1 and does
    // not.
    return 1.2 - value < 0.0005;
}

HRESULT CFeature_CustomSize::LoadFromDescription()
{
    const auto read = [&](std::string_view attribute, std::string& text) {
        // A text already filled is not asked for again, which also keeps pointers handed out
        // earlier valid.
        if (!text.empty()) return true;
        DWORD type = 0;
        PBYTE data = nullptr;
        DWORD size = 0;
        if (CFeature_PlugIn::DoGetFeatureAttribute(std::string(attribute).c_str(), &type, &data, &size) !=
            S_OK)
            return false;
        text = std::string(AttributeText(data, size));
        return true;
    };
    // Both limits must be readable even if one was asked for. An empty maximum is a failure,
    // whereas an empty minimum is accepted.
    if (!read(kMaxValue, m_maxValue) || m_maxValue.empty()) return E_FAIL;
    if (!read(kMinValue, m_minValue)) return E_FAIL;
    return S_OK;
}

HRESULT CFeature_CustomSize::LoadFromPpd()
{
    if (!m_minValue.empty() && !m_maxValue.empty()) return S_OK;
    const std::string_view keyword = m_keyword ? m_keyword : "";
    size_t parameter = 0;
    if (keyword == "CustomPageWidth")
        parameter = CUSTOMPARAM_WIDTH;
    else if (keyword == "CustomPageLength")
        parameter = CUSTOMPARAM_HEIGHT;
    else
        return E_FAIL;
    CDeviceModel* ppd = Model(kCore);
    if (!ppd) return E_FAIL;
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    // The attribute is an array of CUSTOMSIZEPARAM indexed by the parameter, so it must reach at
    // least to the end of the wanted element.
    if (ppd->GetOptionAttribute("PageSize", "CustomPageSize", "ParamCustomPageSize", &type, &data, &size) !=
            S_OK ||
        !data || size < (parameter + 1) * sizeof(CUSTOMSIZEPARAM))
        return E_FAIL;
    CUSTOMSIZEPARAM value{};
    // Copied out because the byte pointer need not be aligned for the structure.
    std::memcpy(&value, data + parameter * sizeof(CUSTOMSIZEPARAM), sizeof value);
    // Micrometres become tenths of a millimetre, and the remainder is dropped: 215900 gives
    // "2159".
    if (m_minValue.empty()) m_minValue = std::to_string(value.lMinVal / 100);
    if (m_maxValue.empty()) m_maxValue = std::to_string(value.lMaxVal / 100);
    return S_OK;
}

} // namespace Zqpf
