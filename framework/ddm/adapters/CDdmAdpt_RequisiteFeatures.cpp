/*
 * Gives constant answers for a few basic settings whose features lack a "*DdmMap:" in the
 * description. One table drives everything: listing filters it by the description, while reads and
 * value lists look up the identifier alone, without asking again whether it is listed.
 */
#include "framework/ddm/adapters/CDdmAdpt_RequisiteFeatures.h"

#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/errors.h"

#include <list>
#include <string>

namespace Zqpf {

namespace {

struct CRequisite
{
    const char* feature;
    WORD id;
    INT value;
};
// Each entry holds the feature asked of the description, the setting identifier and the fixed
// answer.
constexpr CRequisite kRequisites[] = {{"ImageQuality", 271, 1}, {"PrintAsGray", 1318, 0}, {"OutputColor", 270, 1},
                                      {"PaperSize", 8, 9},      {"Margins", 383, 0},      {"BarcodeMode", 1355, 0}};

const CRequisite* RequisiteOf(WORD id)
{
    for (const CRequisite& requisite : kRequisites)
        if (requisite.id == id) return &requisite;
    return nullptr;
}

} // namespace

void CDdmAdpt_RequisiteFeatures::AppendSupportedIds(std::list<WORD>& ids)
{
    for (const CRequisite& requisite : kRequisites) {
        std::list<std::string> declared;
        // The list is new for each entry, so one feature's values cannot hide the next. Without a
        // manager it stays empty and the identifier is listed.
        if (m_manager) (void)m_manager->GetFeatureAttributeString(requisite.feature, "*DdmMap:", declared);
        if (declared.empty()) ids.push_back(requisite.id);
    }
}

bool CDdmAdpt_RequisiteFeatures::HasSupportedIds()
{
    std::list<WORD> ids;
    AppendSupportedIds(ids);
    return !ids.empty();
}

HRESULT CDdmAdpt_RequisiteFeatures::GetIntValue(DEVMODEW*, DWORD, WORD id, INT* value)
{
    const CRequisite* requisite = RequisiteOf(id);
    if (requisite && value) *value = requisite->value;
    return S_OK;
}

HRESULT CDdmAdpt_RequisiteFeatures::SetIntValue(DEVMODEW*, DWORD, WORD, INT)
{
    return S_OK;
}

bool CDdmAdpt_RequisiteFeatures::GetValueList(WORD id, std::list<INT32>& values)
{
    const CRequisite* requisite = RequisiteOf(id);
    // An unknown identifier fails here, though GetIntValue answers S_OK for it.
    if (!requisite) return false;
    values.push_back(requisite->value);
    return true;
}

} // namespace Zqpf
