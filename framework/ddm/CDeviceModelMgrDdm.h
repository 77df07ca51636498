#pragma once
// CDeviceModelMgrDdm: the device model manager of the settings interface. A CDeviceModelMgr
// that also owns the setting adapters of the printer model and reads and writes settings by
// their 16-bit setting identifiers (CDeviceModelMgr.h: SetDdmIntValue ... GetDdmValueList).
//
// Built the way every other manager is, then given its settings once:
//
//     auto manager = std::make_unique<CDeviceModelMgrDdm>();
//     manager->SetPlugInDescription(description);   // the description singleton's
//     manager->SetCoreHelperUni(helper);            // or SetCoreHelperPS
//     manager->SetPublicData(devmode);              // the whole DEVMODE of the PDEV or session
//     manager->SetPlugInParameter(privatePart);     // its plug-in part, inside that DEVMODE
//     manager->SetContext(printer);
//     if (manager->Initialize(0, 0, 0) != S_OK) ... // the models
//     manager->TransferSettings(printer, kind, false, false);  // the stored settings; builds
//                                                              // the adapters
//     INT nup = 0;
//     manager->GetDdmIntValue(devmode, devmodeSize, 264, &nup);
//
// The first TransferSettings (of four arguments) builds the adapters (BuildAdapters); until
// then no identifier is served and every identifier operation answers as CDeviceModelMgr's do.
// Later transfers, and a later Initialize, build nothing again: the adapters are made once for
// the life of the manager. Each identifier goes to one adapter, the first registered that lists
// it (the registry's order, CreateAdapters), so a setting that the description declares with
// "*DdmMap:" is always served by the description's feature; GetSupportedIds still names every
// adapter's identifiers, in registration order, duplicates and all. Such an identifier that a
// built-in adapter lists too is a collision (the built-in setting is lost under that number):
// the build writes each to the trace log, and GetIdCollisions names them. The one adapter that
// serves an identifier of another stands in front of it: the binding code (267,
// CDdmAdpt_BindingCode) on a model with "MarginShiftPosition" options, registered last, while
// the description's adapter, which keeps the code, no longer lists 267.
//
// The answers are the adapters' (their headers say what each identifier carries); an
// identifier that no adapter serves answers E_FAIL, size 0, or false with the value list
// emptied, and nothing is logged. Texts from GetDdmDataNode belong to the adapter and stay
// valid, unchanged, while the manager lives.
//
// Used on the thread of its owner (the renderer's PDEV, the escape session); no lock. The
// virtual operations of CDeviceModelMgr keep their slots; BuildAdapters follows them.

#include "framework/ddm/CDdmAdapter.h"
#include "framework/model/manager/CDeviceModelMgr.h"

#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Zqpf {

class CDdmFeature;

class CDeviceModelMgrDdm : public CDeviceModelMgr
{
public:
    CDeviceModelMgrDdm();
    // Deletes the declared settings, then the adapters in registration order, then the base.
    ~CDeviceModelMgrDdm() override;

    using CDeviceModelMgr::TransferSettings;
    // The base's load with the refresh flag false, then BuildAdapters.
    void TransferSettings(HANDLE printer, INT kind, bool stateFlag, bool refreshFlag) override;

    HRESULT SetDdmIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetDdmIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    HRESULT SetDdmData(DEVMODEW* devmode, DWORD size, WORD id, const char* text, DWORD length) override;
    HRESULT GetDdmDataNode(DEVMODEW* devmode, DWORD size, WORD id, LPCWSTR* text) override;
    HRESULT GetDdmData(DEVMODEW* devmode, DWORD size, WORD id, char* buffer, DWORD* length) override;
    HRESULT SetDdmLogFontW(WORD id, LOGFONTW font) override;
    HRESULT SetDdmLogFontA(WORD id, LOGFONTA font) override;
    HRESULT GetDdmLogFontW(WORD id, LOGFONTW* font) override;
    HRESULT GetDdmLogFontA(WORD id, LOGFONTA* font) override;
    void GetSupportedIds(std::list<WORD>& ids) override;
    DWORD GetDdmDataType(WORD id, INT* kind) override;
    // Empties `values` first.
    bool GetDdmValueList(WORD id, std::list<INT32>& values) override;

    // Once per manager: makes the declared settings (CDdmFeature) and runs the registry.
    virtual void BuildAdapters();

    // An identifier that two adapters list: the one that serves it and the later one that does
    // not.
    struct CIdCollision
    {
        WORD id;
        CDdmAdapter* serving;
        CDdmAdapter* passedOver;
    };

    // The adapter that serves `id`, or null.
    CDdmAdapter* FindAdapter(WORD id) const;
    // The collisions of the registry, in registration order (empty before the build).
    const std::vector<CIdCollision>& GetIdCollisions() const { return m_collisions; }
    // The adapters in registration order (for listings and tests).
    const std::vector<std::unique_ptr<CDdmAdapter>>& GetAdapters() const { return m_adapters; }
    bool IsBuilt() const { return m_built; }

protected:
    // Appends the adapter and enters each identifier it lists (not 0, not yet entered); one
    // entered already by another adapter is a collision.
    void RegisterAdapter(std::unique_ptr<CDdmAdapter> adapter);
    // The registry: the adapters of the model in their fixed order, by the model group of
    // "*ModelID:" and the printer language "PDLKind" (see the .cpp).
    void CreateAdapters();

private:
    // Writes each collision to the trace log.
    void ReportCollisions();

    std::unique_ptr<CDdmFeature> m_declared;
    std::vector<std::unique_ptr<CDdmAdapter>> m_adapters;
    std::unordered_map<WORD, CDdmAdapter*> m_byId;
    std::vector<CIdCollision> m_collisions;
    bool m_built = false;
};

} // namespace Zqpf
