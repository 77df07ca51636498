/*
 * Fetches paper attributes and description strings through a device model manager. The bool
 * functions assign the caller's variable only after a complete read, so a false answer leaves it
 * as it was. ForwardToPaperSize instead passes the caller's output pointers straight on to the
 * manager.
 */
#include "framework/model/paper/paper_feature_support.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/CResourceHandler.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/paper/paper_units.h"

#include "platform/errors.h"

#include <list>

namespace Zqpf {

namespace {

bool FeatureNumber(IDeviceModelMgr* manager, const char* feature, const char* attribute, INT32& value)
{
    std::list<std::string> texts;
    if (manager->GetFeatureAttributeString(feature, attribute, texts) != S_OK || texts.empty()) return false;
    // The factor turns tenths of a millimetre into micrometres, 2100 into 210000; the
    // multiplication is done in 64 bits.
    value = static_cast<INT32>(INT64(LeadingDecimal(texts.front())) * 100);
    return true;
}

} // namespace

bool GetCustomSizeLimits(IDeviceModelMgr* manager, CSizeLimits& limits)
{
    // The four values collect here, so that a failure at the last one does not leave the caller
    // with mixed limits.
    CSizeLimits read;
    if (!FeatureNumber(manager, "CustomPageWidth", "*MinValue:", read.minWidth) ||
        !FeatureNumber(manager, "CustomPageWidth", "*MaxValue:", read.maxWidth) ||
        !FeatureNumber(manager, "CustomPageLength", "*MinValue:", read.minLength) ||
        !FeatureNumber(manager, "CustomPageLength", "*MaxValue:", read.maxLength))
        return false;
    limits = read;
    return true;
}

HRESULT ForwardToPaperSize(IDeviceModelMgr* manager, const char* option, const char* name, DWORD* type,
                           PBYTE* data, DWORD* size)
{
    if (!manager || !name) return E_FAIL;
    // The view compares characters; comparing the raw pointer with a literal would compare
    // addresses.
    const std::string_view asked(name);
    return manager->GetOptionAttribute("PaperSize", option, asked == "DisplayName" ? "DisplayNameBase" : name,
                                       type, data, size);
}

bool LoadDescriptionString(IDeviceModelMgr* manager, UINT id, std::u16string& text)
{
    // A null manager is treated like a manager without a description.
    CDeviceDescription_PlugIn* description = manager ? manager->GetPlugInDescription() : nullptr;
    if (!description) return false;
    CResourceHandler resources(description->GetDescriptionFolder());
    std::u16string loaded;
    if (!resources.GetString(description, id, loaded)) return false;
    text = std::move(loaded);
    return true;
}

bool GetOptionAttributeText(IDeviceModelMgr* manager, const std::string& feature, const std::string& option,
                            const std::string& attribute, std::string& text)
{
    std::list<std::string> texts;
    // A successful read with an empty list also counts as failure, because front() needs an
    // element.
    if (manager->GetOptionAttributeString(feature, option, attribute, texts) != S_OK || texts.empty())
        return false;
    text = texts.front();
    return true;
}

} // namespace Zqpf
