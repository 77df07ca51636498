#pragma once
// CDeviceModelContainer: the device models of one device model manager, at most one per kind.
//
//   kind 0  the plug-in model over the device description (CDeviceModel_PlugIn)
//   kind 1  the core model: the GPD model over the Unidrv core's helper (CDeviceModel_Gpd) or
//           the PPD model over the PostScript core's helper (CDeviceModel_Ppd)
//   kind 2  the public model over the public DEVMODE (CDeviceModel_public)
//
// The container creates the models from the sources the manager collected, hands them new
// sources when the manager is bound again, and remembers which core it serves (IsUnidrv: the
// kind-1 model was made as the GPD model). A kind that holds a model keeps it: creating or
// setting a model for a taken kind does nothing, so with both helpers known the model that
// was asked for first stays. The container owns its models and destroys them in Clear and with
// itself. Feature objects hold a pointer to it and reach the models through GetModel; every
// caller checks the answer for null.
//
// The sources (helpers, DEVMODEs, the description) are borrowed and must outlive the models.
// One thread at a time, no lock. The virtual operations keep their declaration order.

#include "platform/devmode.h"
#include "platform/types.h"

#include <map>
#include <memory>

struct IPrintCoreHelperPS;
struct IPrintCoreHelperUni;

namespace Zqpf {

class CDeviceDescription_PlugIn;
class CDeviceModel;

class CDeviceModelContainer
{
public:
    static constexpr INT kPlugInModel = 0;
    static constexpr INT kCoreModel = 1;
    static constexpr INT kPublicModel = 2;

    CDeviceModelContainer();
    CDeviceModelContainer(const CDeviceModelContainer&) = delete;
    CDeviceModelContainer& operator=(const CDeviceModelContainer&) = delete;

    // Clear, then the map goes.
    virtual ~CDeviceModelContainer();
    // Destroys every model and empties the map; IsUnidrv keeps its value.
    virtual void Clear();
    // When kind 1 is empty: the GPD model over `helper` becomes kind 1 and IsUnidrv true.
    virtual void AttachGpdModel(IPrintCoreHelperUni* helper);
    // When kind 1 is empty: the PPD model over `helper` becomes kind 1 and IsUnidrv false.
    virtual void AttachPpdModel(IPrintCoreHelperPS* helper);
    // When kind 0 is empty, the plug-in model over (description, plug-in parameter, printer)
    // becomes kind 0; then kind 0, new or old, is handed the parameter (RebindPlugInParameter).
    // S_OK; E_FAIL when there is no plug-in model (a null description makes none).
    virtual HRESULT LoadPlugInModel(CDeviceDescription_PlugIn* description, PVOID plugInParameter,
                                    HANDLE printer);
    // When kind 2 is empty: the public model over `devmode` (may be null) becomes kind 2.
    virtual void CreatePublicModel(DEVMODEW* devmode);
    // The model of `kind`, or null; the model stays the container's.
    virtual CDeviceModel* GetModel(INT kind);
    // Stores `model` as `kind` when the kind is empty and takes it over (true); otherwise the
    // caller keeps the model (false).
    virtual bool SetModel(INT kind, std::unique_ptr<CDeviceModel>& model);
    virtual bool IsUnidrv();
    // The public model gets `devmode` (created over it when kind 2 is empty).
    virtual void RebindPublicModel(DEVMODEW* devmode);
    // The plug-in model, when there is one, gets the new private DEVMODE area.
    virtual void RebindPlugInModel(PVOID plugInParameter);
    // The kind-1 model gets the PostScript helper (the PPD model is created when kind 1 is
    // empty). A GPD model ignores it.
    virtual void RebindPpdModel(IPrintCoreHelperPS* helper);
    // The kind-1 model gets the Unidrv helper (the GPD model is created when kind 1 is empty).
    // A PPD model ignores it.
    virtual void RebindGpdModel(IPrintCoreHelperUni* helper);

private:
    // Takes `model` into `kind` when the kind is empty; false (the model dropped) otherwise.
    bool Store(INT kind, std::unique_ptr<CDeviceModel> model);

    std::map<INT, std::unique_ptr<CDeviceModel>> m_models;
    bool m_isUnidrv = false;
};

} // namespace Zqpf
