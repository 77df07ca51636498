#include "framework/ddm/deviceconfig/CADCInfomationControl.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/reset.h"

namespace Zqpf {

namespace {

// The run's answer when the library cannot be prepared, loaded or bound.
constexpr INT32 kRunUnavailable = 1;
constexpr const char* kCapsChanged[] = {"CapsOtherChanged", "CapsPapersChanged", "CapsInputBinsChanged",
                                        "CapsExtentChanged"};

CADCInfomationControl::RunHook g_runHook = nullptr;

const bool kRegistered = (PlvAddResetHook([] { g_runHook = nullptr; }), true);

} // namespace

CADCInfomationControl::CADCInfomationControl(HWND owner, IDataMgr* dataMgr) : m_owner(owner), m_dataMgr(dataMgr)
{
}

CADCInfomationControl::~CADCInfomationControl() = default;

void CADCInfomationControl::SetRunHookForTest(RunHook hook)
{
    g_runHook = hook;
}

INT32 CADCInfomationControl::Execute(std::string* address)
{
    if (g_runHook) return g_runHook(*address, m_community, address);
    return kRunUnavailable;
}

INT32 CADCInfomationControl::RunForAddress(const std::string& address, const std::string& community)
{
    if (!m_dataMgr) return kRunUnavailable;
    m_explicitRequest = true;
    std::string formerAddress, formerCommunity;
    const bool hadAddress = m_dataMgr->GetOptionString("NetworkAddress", formerAddress) == S_OK;
    const bool hadCommunity = m_dataMgr->GetOptionString("CommunityName", formerCommunity) == S_OK;
    (void)m_dataMgr->SetOptionString("NetworkAddress", address);
    (void)m_dataMgr->SetOptionString("CommunityName", AnsiToUtf8(community));
    m_community = community;

    std::string reported = address;
    const INT32 result = Execute(&reported);
    if (result == 0) {
        (void)m_dataMgr->SetOptionString("NetworkAddress", reported);
        for (const char* caps : kCapsChanged) (void)m_dataMgr->SetOptionString(caps, "On");
    } else if (hadAddress) {
        (void)m_dataMgr->SetOptionString("NetworkAddress", formerAddress);
    }
    if (hadCommunity) (void)m_dataMgr->SetOptionString("CommunityName", formerCommunity);
    m_explicitRequest = false;
    return result;
}

} // namespace Zqpf
