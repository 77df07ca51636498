#include "framework/ddm/deviceconfig/CADCInfomationControl.h"

#include "framework/foundation/strings.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/reset.h"

namespace Zqpf {

namespace {

// The run's answer when the library cannot be prepared, loaded or bound.
constexpr INT32 kRunUnavailable = 1;
// The library's second success code: the device was accepted, nothing applied.
constexpr INT32 kRunAcceptedNothingApplied = 8;
constexpr UINT kSuccessText = 30107;
constexpr UINT kFailureText = 30108;
constexpr const char* kCapsChanged[] = {"CapsOtherChanged", "CapsPapersChanged", "CapsInputBinsChanged",
                                        "CapsExtentChanged"};

CADCInfomationControl::RunHook g_runHook = nullptr;

const bool kRegistered = (PlvAddResetHook([] { g_runHook = nullptr; }), true);

} // namespace

CADCInfomationControl::CADCInfomationControl(HWND owner, IDataMgr* dataMgr)
    : m_owner(owner), m_dataMgr(dataMgr)
{
}

CADCInfomationControl::~CADCInfomationControl() = default;

void CADCInfomationControl::SetRunHookForTest(RunHook hook)
{
    g_runHook = hook;
}

INT32 CADCInfomationControl::RunLibrary(std::string* address)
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
    const INT32 result = RunLibrary(&reported);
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

INT32 CADCInfomationControl::Execute(INT, std::u16string* text)
{
    if (!m_dataMgr) return kRunUnavailable;
    std::string address;
    (void)m_dataMgr->GetOptionString("NetworkAddress", address);
    // The library reads the community of the printer's own settings.
    m_community.clear();
    const INT32 result = RunLibrary(&address);
    if (result == 0)
        for (const char* caps : kCapsChanged) (void)m_dataMgr->SetOptionString(caps, "On");
    std::string bidi;
    if (SUCCEEDED(GetTrayInfoFeatureName(m_dataMgr, bidi)))
        (void)m_dataMgr->SetOptionString(bidi,
                                         result == 0 || result == kRunAcceptedNothingApplied ? "On" : "Off");
    std::u16string message;
    if (!m_dataMgr->GetPlugInString(result == 0 ? kSuccessText : kFailureText, message)) message.clear();
    (void)m_dataMgr->SetOptionW("ADCResult", message);
    if (text) *text = message;
    return result;
}

} // namespace Zqpf
