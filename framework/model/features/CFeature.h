#pragma once
// CFeature: one feature of the settings model, reached by its keyword.
//
// A feature object answers everything about one feature: its option list, its current option
// or binary value (also inside a given DEVMODE), its attributes, type and input kind, and the
// administrator's customising of the feature (a fixed option, a customised default). It holds
// no value of its own: values and static facts come from the device models, which it reaches
// through the model container by model kind (0 plug-in, 1 GPD or PPD, 2 public).
//
// CFeature itself serves the features that only the public DEVMODE defines (kind 2);
// CFeature_PlugIn every feature of the framework's own description, optionally mapped onto a
// feature of the core's GPD or PPD; CFeature_GpdPpd the features only the GPD or PPD defines;
// the system, special and paper-size features derive from CFeature or CFeature_PlugIn.
//
// Reading and writing (operations 2 to 7) ask the models in the order plug-in, GPD or PPD,
// public, skipping kinds the container does not hold, and stop at the first S_OK; the answer
// is the last model's, E_FAIL without any model. A fixed feature (customised "NotChange")
// reads as its customised default, refuses a different option with S_FALSE (1) and a binary
// write with E_FAIL, and passes its own option through.
//
// Customising. At construction the feature reads its "*CustomizeFlag:" (only while the
// manager reports customisation loaded; otherwise it reads "None") and, for "DefaultOption"
// and "NotChange", its "*CustomizedDefault:" (descrambled when the feature's "*Security:" is
// "Encrypt"). While a customised default is in force the attribute "DefaultOption" answers it;
// "*FactoryDefault:" always answers the description's default.
//
// Option lists are restricted by the constraint macro "@CM_" + keyword when the description
// defines one (constraint_macros.h): the list holds, in model order, the options the macro
// yields. A list that comes out empty is built again at the next request; a filled list is
// kept for the object's life. Texts and arrays handed out belong to the feature or to the model
// that answered and stay valid while the manager lives.
//
// The feature is created and owned by its device model manager and used on its thread. The
// keyword and the container are borrowed. The virtual operations keep their declaration order:
// 1 to 14 and 22 to 27 are what the manager and the UI call, 15 to 21 the steps that 2 to 8 use
// and that subclasses override.

#include "framework/model/manager/CCustomizeState.h"

#include "platform/devmode.h"
#include "platform/printcore.h"
#include "platform/types.h"

#include <string>
#include <vector>

namespace Zqpf {

class CDDAttribute;
class CDeviceModel;
class CDeviceModelContainer;
class IDeviceModelMgr;

// The customising of one feature as read at construction.
class CFeatureCustomizeInfo
{
public:
    CFeatureCustomizeInfo() = default;
    virtual ~CFeatureCustomizeInfo() = default;

    CCustomizeState state;         // 0 while not read
    std::string flagText;          // "*CustomizeFlag:" as read
    std::string customizedDefault; // "*CustomizedDefault:" (descrambled)
    DWORD defaultType = 0;         // its attribute type and size as the model answered them
    DWORD defaultSize = 0;
};

class CFeature
{
public:
    // Model kinds.
    static constexpr INT kPlugIn = 0;
    static constexpr INT kCore = 1;
    static constexpr INT kPublic = 2;

    // Attribute type codes of the answers a feature makes itself.
    static constexpr DWORD kTypeBoolean = 1;
    static constexpr DWORD kTypeText = 5;

    // Input types (GetInputType).
    static constexpr BYTE kInputInteger = 2;
    static constexpr BYTE kInputPickOne = 6;
    static constexpr BYTE kInputText = 7;
    static constexpr BYTE kInputAction = 8;
    static constexpr BYTE kInputUnknown = 11;

    // Binds the feature `keyword` (borrowed: a text of the description or of the manager that
    // lives as long as the feature) to the models of `container` and reads its customising
    // through the model of `modelKind`. `owner` is the manager that owns the feature.
    CFeature(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword, INT modelKind,
             bool needOptionUpdate);
    CFeature(const CFeature&) = delete;
    CFeature& operator=(const CFeature&) = delete;

    /* 0 */ virtual ~CFeature();
    // The restricted option list (the feature's array, *count options). `selection` picks
    // option groups of the paper-size features and is ignored here. E_FAIL when the model's
    // list cannot be read.
    /* 1 */ virtual HRESULT GetOptionList(const char*** options, DWORD* count, DWORD selection);
    // The binary value into `buffer` (in/out size in bytes).
    /* 2 */ virtual HRESULT GetData(PVOID buffer, DWORD* size);
    // The current option; a fixed feature answers its customised default.
    /* 3 */ virtual HRESULT GetOption(const char** option);
    // The option held in `devmode` of `size` bytes; fixed features as GetOption.
    /* 4 */ virtual HRESULT GetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option);
    // Writes the pairs into `devmode`; a fixed feature whose first pair names another option
    // answers S_FALSE without a change.
    /* 5 */ virtual HRESULT SetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                                const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                                DWORD* written, DWORD* result);
    // Stores a binary value; E_FAIL for a fixed feature.
    /* 6 */ virtual HRESULT SetData(const void* data, DWORD size);
    // Sets the current option; a fixed feature answers S_FALSE for another option.
    /* 7 */ virtual HRESULT SetOption(const char* option, DWORD* result);
    // An attribute of the feature, with the customising answers described above.
    /* 8 */ virtual HRESULT GetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size);
    // Attaches `accessor` to the child block `child` of the feature's description entry.
    /* 9 */ virtual HRESULT BindAttributeAccessor(const char* child, CDDAttribute* accessor);
    /* 10 */ virtual HRESULT GetOptionAttribute(const char* option, const char* name, DWORD* type,
                                                PBYTE* data, DWORD* size);
    // Attaches `accessor` to the child block `child` of the option's description entry.
    /* 11 */ virtual HRESULT BindOptionAttributeAccessor(const char* option, const char* child,
                                                         CDDAttribute* accessor);
    // 1 document feature, 2 printer feature; 0 here.
    /* 12 */ virtual INT GetFeatureType();
    /* 13 */ virtual BYTE GetInputType();
    /* 14 */ virtual const char* GetName();
    // The steps behind 2 to 8.
    /* 15 */ virtual HRESULT DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size);
    /* 16 */ virtual HRESULT DoGetData(PVOID buffer, DWORD* size);
    /* 17 */ virtual HRESULT DoGetOption(const char** option);
    /* 18 */ virtual HRESULT DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option);
    /* 19 */ virtual HRESULT DoSetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                                   const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                                   DWORD* written, DWORD* result);
    /* 20 */ virtual HRESULT DoSetData(const void* data, DWORD size);
    /* 21 */ virtual HRESULT DoSetOption(const char* option, DWORD* result);
    // The attribute "NeedOptionUpdate": a boolean (type 1, size 1) of the feature's own.
    /* 22 */ virtual HRESULT GetNeedOptionUpdate(DWORD* type, PBYTE* data, DWORD* size);
    // DoGetFeatureAttribute without its type and size.
    /* 23 */ virtual HRESULT GetFeatureAttributeString(const char* name, PBYTE* data);
    // The unrestricted options of the model of the feature's kind (the model's array).
    /* 24 */ virtual HRESULT EnumModelOptions(const char*** options, DWORD* count);
    // Removes from `options`, in place, every option that the macro "@CM_" + `keyword` does not
    // yield; unchanged when there is no such macro. S_OK.
    /* 25 */ virtual HRESULT RestrictOptionList(const char* keyword, std::vector<const char*>& options);
    // Empties `out`, then copies in order the options of the array that the feature's macro
    // yields (all of them when it has none). S_OK.
    /* 26 */ virtual HRESULT BuildRestrictedOptionList(const char** options, DWORD count,
                                                       std::vector<const char*>& out);
    // Whether the public fields of `devmode` ("DMFields") have a bit of `mask`.
    /* 27 */ virtual bool HasDevmodeField(DEVMODEW* devmode, DWORD size, DWORD mask);

    INT GetModelKind() const { return m_modelKind; }
    // A fixed feature: customised "NotChange".
    bool IsFixed() const { return m_customize.state.IsNotChange(); }
    const CFeatureCustomizeInfo& GetCustomizeInfo() const { return m_customize; }

protected:
    // The model of `kind`, or null.
    CDeviceModel* Model(INT kind) const;

    CDeviceModelContainer* m_container;
    const char* m_keyword;
    INT m_modelKind;
    IDeviceModelMgr* m_owner;
    std::vector<const char*> m_options; // the restricted list, empty until built
    BYTE m_needOptionUpdate;
    CFeatureCustomizeInfo m_customize;
    const char* m_none = "None";

private:
    void LoadCustomizeInfo();
    // The first model of kinds 0, 1, 2 whose `call` answers S_OK; the last answer, E_FAIL
    // without models.
    template <typename Call> HRESULT AskModelsInTurn(Call call) const;
};

} // namespace Zqpf
