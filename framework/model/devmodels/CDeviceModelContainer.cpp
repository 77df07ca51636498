/*
 * Creates, holds and rebinds the device models, one slot per kind in a map. Each attach or create
 * method first checks its slot and does nothing when a model is there, so the first one made stays
 * until Clear. The rebind methods pass a new source to the model in place; those for the public
 * and core kinds create it when the slot is empty. Store is the single point where a model enters
 * the map.
 */
#include "framework/model/devmodels/CDeviceModelContainer.h"

#include "framework/model/devmodels/CDeviceModel.h"
#include "framework/model/devmodels/CDeviceModel_Gpd.h"
#include "framework/model/devmodels/CDeviceModel_PlugIn.h"
#include "framework/model/devmodels/CDeviceModel_Ppd.h"
#include "framework/model/devmodels/CDeviceModel_public.h"

#include "platform/errors.h"

#include <new>

namespace Zqpf {

namespace {

// A new model, or null when memory runs out (the kind then holds no model).
template <typename Model, typename... Args> std::unique_ptr<CDeviceModel> MakeModel(Args... args)
{
    // Catching bad_alloc here turns a failed allocation into a null model, which the callers store
    // like any other and which leaves the kind empty.
    try {
        return std::make_unique<Model>(args...);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

CDeviceModelContainer::CDeviceModelContainer() = default;

CDeviceModelContainer::~CDeviceModelContainer()
{
    // A virtual call in a destructor runs this class's own Clear, not an override in a derived
    // class.
    Clear();
}

void CDeviceModelContainer::Clear()
{
    m_models.clear();
}

bool CDeviceModelContainer::Store(INT kind, std::unique_ptr<CDeviceModel> model)
{
    // Indexing inserts a null slot for a kind not seen before. A null slot counts as empty, so a
    // kind whose model could not be made can be filled by a later call.
    std::unique_ptr<CDeviceModel>& slot = m_models[kind];
    if (slot) return false;
    slot = std::move(model);
    return true;
}

void CDeviceModelContainer::AttachGpdModel(IPrintCoreHelperUni* helper)
{
    // Returning early also protects m_isUnidrv: asking for the other core later must not change
    // the flag while the first model stays.
    if (GetModel(kCoreModel)) return;
    Store(kCoreModel, MakeModel<CDeviceModel_Gpd>(helper));
    m_isUnidrv = true;
}

void CDeviceModelContainer::AttachPpdModel(IPrintCoreHelperPS* helper)
{
    if (GetModel(kCoreModel)) return;
    Store(kCoreModel, MakeModel<CDeviceModel_Ppd>(helper));
    m_isUnidrv = false;
}

HRESULT CDeviceModelContainer::LoadPlugInModel(CDeviceDescription_PlugIn* description, PVOID plugInParameter,
                                               HANDLE printer)
{
    if (!GetModel(kPlugInModel) && description)
        Store(kPlugInModel, MakeModel<CDeviceModel_PlugIn>(description, plugInParameter, printer));
    // Looked up again so that one path serves a model that was already there, one just made, and
    // none at all.
    CDeviceModel* plugIn = GetModel(kPlugInModel);
    if (!plugIn) return E_FAIL;
    // For an existing model this is the only part of the call with an effect; the description and
    // printer arguments are then unused.
    plugIn->RebindPlugInParameter(plugInParameter);
    return S_OK;
}

void CDeviceModelContainer::CreatePublicModel(DEVMODEW* devmode)
{
    if (GetModel(kPublicModel)) return;
    Store(kPublicModel, MakeModel<CDeviceModel_public>(devmode));
}

CDeviceModel* CDeviceModelContainer::GetModel(INT kind)
{
    // Indexing adds a null entry when the kind is absent, so this lookup can change the map and
    // the method is not const.
    return m_models[kind].get();
}

bool CDeviceModelContainer::SetModel(INT kind, std::unique_ptr<CDeviceModel>& model)
{
    // Checked before the move: Store takes its argument by value and would destroy a refused
    // model, while the caller is promised to keep it.
    if (GetModel(kind)) return false;
    return Store(kind, std::move(model));
}

bool CDeviceModelContainer::IsUnidrv()
{
    return m_isUnidrv;
}

void CDeviceModelContainer::RebindPublicModel(DEVMODEW* devmode)
{
    if (CDeviceModel* model = GetModel(kPublicModel)) {
        model->RebindPublicData(devmode);
    } else {
        CreatePublicModel(devmode);
    }
}

void CDeviceModelContainer::RebindPlugInModel(PVOID plugInParameter)
{
    // There is no fallback that creates the model, since that takes a description and a printer
    // handle as well as the parameter.
    if (CDeviceModel* model = GetModel(kPlugInModel)) model->RebindPlugInParameter(plugInParameter);
}

void CDeviceModelContainer::RebindPpdModel(IPrintCoreHelperPS* helper)
{
    // The slot may hold either core model. With a GPD model in place the PostScript helper is
    // ignored, no PPD model is made, and IsUnidrv stays true.
    if (CDeviceModel* model = GetModel(kCoreModel)) {
        model->RebindPsCoreHelper(helper);
    } else {
        AttachPpdModel(helper);
    }
}

void CDeviceModelContainer::RebindGpdModel(IPrintCoreHelperUni* helper)
{
    if (CDeviceModel* model = GetModel(kCoreModel)) {
        model->RebindUniCoreHelper(helper);
    } else {
        AttachGpdModel(helper);
    }
}

} // namespace Zqpf
