/*
 * Answers questions about a single setting by going from the context to its device model manager
 * and asking that manager afresh on each call; nothing is cached here. The getters and the setter
 * turn S_OK into true and other results into false, and a failed read leaves the caller's output
 * untouched. The secrecy test walks the features by name instead and matches their attributes.
 */
#include "render/engine/params/param_model.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "render/engine/XLPDEV.h"
#include "render/shell/plugin/COemPDEVUni.h"

#include "platform/errors.h"

#include <list>
#include <string>
#include <vector>

namespace {

Zqpf::CDeviceModelMgr* ModelOf(XLPDEV* pdev)
{
    return pdev && pdev->pluginPdev ? pdev->pluginPdev->m_pDeviceModel : nullptr;
}

std::string FirstAttribute(Zqpf::CDeviceModelMgr* model, const std::string& feature, const char* key)
{
    // A failed query and an empty list both give empty text, which the secrecy test takes as "not
    // declared".
    std::list<std::string> values;
    if (model->GetFeatureAttributeString(feature, key, values) != S_OK || values.empty()) return {};
    return values.front();
}

} // namespace

bool XLModelGetInt(XLPDEV* pdev, WORD id, DWORD* value)
{
    Zqpf::CDeviceModelMgr* model = ModelOf(pdev);
    INT32 number = 0;
    // The later cast keeps the bits, so a stored -1 arrives as 0xFFFFFFFF.
    if (!model || model->GetDdmIntValue(nullptr, 0, id, &number) != S_OK) return false;
    *value = static_cast<DWORD>(number);
    return true;
}

bool XLModelGetText(XLPDEV* pdev, WORD id, const WCHAR** text)
{
    Zqpf::CDeviceModelMgr* model = ModelOf(pdev);
    LPCWSTR node = nullptr;
    // A null node counts as no answer even with S_OK, so true promises a non-null pointer.
    if (!model || model->GetDdmDataNode(nullptr, 0, id, &node) != S_OK || !node) return false;
    *text = node;
    return true;
}

bool XLModelSetInt(XLPDEV* pdev, WORD id, DWORD value)
{
    Zqpf::CDeviceModelMgr* model = ModelOf(pdev);
    return model && model->SetDdmIntValue(nullptr, 0, id, static_cast<INT32>(value)) == S_OK;
}

bool XLModelIsSecret(XLPDEV* pdev, WORD id)
{
    Zqpf::CDeviceModelMgr* model = ModelOf(pdev);
    if (!model) return false;
    // The settings the description declares by identifier: a feature whose "*DdmMap:" names
    // the identifier and whose value is kept encrypted.
    std::vector<std::string> features;
    if (model->GetFeatureNames(features) != S_OK) return false;
    for (const std::string& feature : features) {
        const std::string number = FirstAttribute(model, feature, "*DdmMap:");
        if (number.empty() || static_cast<WORD>(Zqpf::StringToULong(number)) != id) continue;
        // A match without encryption does not end the search, since another feature may map to the
        // same identifier.
        if (FirstAttribute(model, feature, "*Security:") == "Encrypt") return true;
    }
    return false;
}
