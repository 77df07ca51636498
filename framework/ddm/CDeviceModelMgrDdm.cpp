/*
 * Serves printer settings by identifier, handing a request to the adapter that holds the number.
 * The first TransferSettings lets the base load its settings and then builds the adapters:
 * CreateAdapters registers them in a fixed order, and RegisterAdapter enters their identifiers in
 * m_byId, where the first to claim a number keeps it. Later claims go to m_collisions and are
 * written to the trace when the build is done. From then on the setting calls look the adapter up
 * in m_byId and pass their arguments through. m_adapters owns the objects that the map and the
 * collision list point to.
 */
#include "framework/ddm/CDeviceModelMgrDdm.h"

#include "framework/ddm/CDdmAdapter_SimpleMap.h"
#include "framework/ddm/CDdmFeature.h"
#include "framework/ddm/adapters/builtin_adapters.h"

#include "framework/foundation/CLog.h"
#include "framework/foundation/strings.h"

#include "platform/errors.h"

namespace Zqpf {

CDeviceModelMgrDdm::CDeviceModelMgrDdm() = default;

CDeviceModelMgrDdm::~CDeviceModelMgrDdm()
{
    m_declared.reset();
    // The map and the collision list hold plain pointers to objects that m_adapters owns, so both
    // are emptied before the adapters go.
    m_byId.clear();
    m_collisions.clear();
    // Resetting one by one fixes the order of destruction, which clear() alone does not promise.
    for (std::unique_ptr<CDdmAdapter>& adapter : m_adapters) adapter.reset();
    m_adapters.clear();
}

void CDeviceModelMgrDdm::TransferSettings(HANDLE printer, INT kind, bool stateFlag, bool)
{
    // The build asks the base for attributes and option values, so it runs after the base's load.
    CDeviceModelMgr::TransferSettings(printer, kind, stateFlag, false);
    BuildAdapters();
}

void CDeviceModelMgrDdm::BuildAdapters()
{
    // A repeated call ends here, so pointers handed out by FindAdapter and GetAdapters are not
    // replaced by a later transfer.
    if (m_built) return;
    // CreateAdapters uses m_declared without testing it, so it has to exist by then.
    if (!m_declared) m_declared = std::make_unique<CDdmFeature>(this);
    CreateAdapters();
    m_built = true;
    ReportCollisions();
}

void CDeviceModelMgrDdm::RegisterAdapter(std::unique_ptr<CDdmAdapter> adapter)
{
    if (!adapter) return;
    std::list<WORD> ids;
    // The list is read once, here. An adapter whose identifiers change later keeps the map entries
    // of this moment.
    adapter->AppendSupportedIds(ids);
    for (WORD id : ids) {
        // 0 never enters the map, so FindAdapter(0) gives null even if an adapter lists it.
        if (id == 0) continue;
        // An identifier listed again is served by the first and lost to the later adapter.
        const auto [entered, added] = m_byId.emplace(id, adapter.get());
        // emplace leaves an existing entry alone and returns it. If the description's adapter has
        // entered 264 and the N-up adapter lists it too, the record is 264, the description's
        // adapter, the N-up adapter. One adapter listing a number twice is no collision.
        if (!added && entered->second != adapter.get()) m_collisions.push_back({id, entered->second, adapter.get()});
    }
    // The move hands over ownership but leaves the object where it is, so the addresses entered
    // above stay valid.
    m_adapters.push_back(std::move(adapter));
}

void CDeviceModelMgrDdm::ReportCollisions()
{
    if (m_collisions.empty()) return;
    // A description's setting that takes a built-in adapter's identifier serves another feature
    // under that number: say so where a description's author looks (the trace is silent unless
    // it is switched on), and to every caller that asks (GetIdCollisions).
    CLog log;
    for (const CIdCollision& collision : m_collisions) {
        // Declared inside the loop so that a feature name from the previous collision cannot slip
        // into this line.
        std::string feature;
        INT dataType = 0;
        DWORD bytes = 0;
        log << "Setting identifier " << collision.id << ": ";
        // The feature name decides the wording: for 264 served by the feature "Order" the line
        // names "Order", while a failed call or an empty name gives the general wording.
        if (collision.serving->GetValueInfo(collision.id, feature, &dataType, &bytes) && !feature.empty())
            log << "the description's feature " << feature << " takes it";
        else
            log << "an earlier adapter serves it";
        log << "; a built-in setting adapter that lists it too does not serve it\n";
    }
    log << std::flush;
}

CDdmAdapter* CDeviceModelMgrDdm::FindAdapter(WORD id) const
{
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : found->second;
}

// The order decides which adapter wins an identifier that two list: the description's settings
// first, then the built-in adapters; the plug-ins rely on the same order for the same model.
void CDeviceModelMgrDdm::CreateAdapters()
{
    CDeviceModelMgr* const self = this;
    // The model group: "*ModelID:" without its low four bits (0 without the attribute).
    std::string modelId;
    // The mask turns 0x7C5 into 0x7C0 and 1968, which is 0x7B0, into itself. The group matters
    // only for the tray-module choice below.
    const DWORD group = GetGlobalAttributeString("*ModelID:", modelId) == S_OK ? StringToULong(modelId) & 0xFFF0 : 0;

    // The device's binding code and the edge the user chooses, which the job header names, are
    // one setting: where the model has the choice, the code the description declares is read
    // and written through an adapter standing in front of the description's (registered last,
    // below), and the description's adapter leaves the identifier to it.
    constexpr WORD kBindingCode = 267;
    auto declared = std::make_unique<CDdmAdapter_SimpleMap>(self, m_declared.get());
    // Registration moves the unique_ptr away, so the plain pointer is taken now for the
    // binding-code adapter at the end. It stays valid because m_adapters keeps the object.
    CDdmAdapter_SimpleMap* store = declared.get();
    std::string feature;
    std::vector<std::string> positions;
    // Both must hold: the description declares 267, and the model offers at least one
    // "MarginShiftPosition" option. Otherwise 267 stays with the description's adapter, if it is
    // declared at all.
    const bool bindingCode = m_declared->GetValueInfo(kBindingCode, feature, nullptr, nullptr) &&
                             GetOptionNames("MarginShiftPosition", positions, 0) == S_OK && !positions.empty();
    // Has to come before the registration. Once 267 were entered for this adapter, the one
    // registered last would be recorded as a collision and never be reached.
    if (bindingCode) store->LeaveToFront(kBindingCode);
    RegisterAdapter(std::move(declared));
    RegisterAdapter(CreateAdapter<CDdmAdpt_OffsetCatch>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_WatermarkOptions>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_EnableJBA>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_NupType>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_DMFields>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_FormName>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_PunchHoleSetting>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_FoldingType>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_ResolutionPQYR>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_PrintQuality>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_PaperWidthLength>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_DriverVersion>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_DMDriverVersion>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_DMStructVersion>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_ModelName>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_StampNameList>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_StampColor>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_MixStaple>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_MixPunch>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_Password>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_NetworkAddress>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_ModelID>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_DelayedPrintTime>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_UseTabCoatPaper>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_DeviceName>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_SpecVersion>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_PunchEdge>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_StapleEdge>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_MarginEdge>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_KnowledgeBoxNo>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_PasswordWithEncrypting>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_ConfigEnableBidi>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_TonerSave>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_ColorTemperature>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_GammaCorrection>(self));
    // Either adapter takes the same place in the registry, so the choice does not shift the ones
    // after it.
    if (IsTrayModuleGroup(group))
        RegisterAdapter(CreateAdapter<CDdmAdpt_TrayModuleSelect_Kisyu>(self));
    else
        RegisterAdapter(CreateAdapter<CDdmAdpt_TrayModuleSelect>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_PaperInDevice>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_FixedQuality>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_CustomPaperSize>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_CustomPaperName>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_StampScale>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_PageComposeType>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_MixPageOrientation>(self));
    RegisterAdapter(CreateAdapter<CDdmAdpt_PaperSize_PerfectBinding>(self));

    // By the printer language; an unreadable "PDLKind" counts as a language other than "PS".
    std::string kind;
    (void)GetOptionString("PDLKind", kind);
    // The callback puts the language's adapters through the same RegisterAdapter, so they follow
    // the common ones and lose any identifier already taken.
    CreateLanguageAdapters(self, kind, true,
                           [this](std::unique_ptr<CDdmAdapter> adapter) { RegisterAdapter(std::move(adapter)); });
    if (bindingCode) RegisterAdapter(std::make_unique<CDdmAdpt_BindingCode>(self, store));
}

// --- settings by identifier -------------------------------------------------------------------

HRESULT CDeviceModelMgrDdm::SetDdmIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    // This and the calls below share one pattern: find the adapter, pass the arguments on
    // unchecked, and answer E_FAIL if there is none. A null devmode is therefore the adapter's
    // concern.
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->SetIntValue(devmode, size, id, value) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetDdmIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->GetIntValue(devmode, size, id, value) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::SetDdmData(DEVMODEW* devmode, DWORD size, WORD id, const char* text, DWORD length)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->SetData(devmode, size, id, text, length) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetDdmDataNode(DEVMODEW* devmode, DWORD size, WORD id, LPCWSTR* text)
{
    // With no adapter, *text is left as the caller had it, so the result has to be checked before
    // the pointer is used.
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->GetDataNode(devmode, size, id, text) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetDdmData(DEVMODEW* devmode, DWORD size, WORD id, char* buffer, DWORD* length)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->GetData(devmode, size, id, buffer, length) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::SetDdmLogFontW(WORD id, LOGFONTW font)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->SetLogFontW(id, font) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::SetDdmLogFontA(WORD id, LOGFONTA font)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->SetLogFontA(id, font) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetDdmLogFontW(WORD id, LOGFONTW* font)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->GetLogFontW(id, font) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetDdmLogFontA(WORD id, LOGFONTA* font)
{
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter ? adapter->GetLogFontA(id, font) : E_FAIL;
}

void CDeviceModelMgrDdm::GetSupportedIds(std::list<WORD>& ids)
{
    // Walks the adapters and not m_byId, which would lose the order and the repeated identifiers.
    // The caller's list is added to, not cleared.
    for (const std::unique_ptr<CDdmAdapter>& adapter : m_adapters) adapter->AppendSupportedIds(ids);
}

DWORD CDeviceModelMgrDdm::GetDdmDataType(WORD id, INT* kind)
{
    CDdmAdapter* adapter = FindAdapter(id);
    // A size of 0 means not served, and *kind then keeps the caller's value.
    return adapter ? adapter->GetDataType(id, kind) : 0;
}

bool CDeviceModelMgrDdm::GetDdmValueList(WORD id, std::list<INT32>& values)
{
    // Cleared before the lookup, so that an unknown identifier does not leave the caller's old
    // values behind.
    values.clear();
    CDdmAdapter* adapter = FindAdapter(id);
    return adapter && adapter->GetValueList(id, values);
}

} // namespace Zqpf
