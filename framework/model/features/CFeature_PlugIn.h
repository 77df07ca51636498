#pragma once
// CFeature_PlugIn: a feature of the framework's own description (model kind 0).
//
// Its static facts come from its "*Feature:" entry of the plug-in model. A feature whose entry
// names a core feature in its keyword map ("*GPDKeywordMap:" under the Unidrv core,
// "*PPDKeywordMap:" under the PostScript core) is mapped: its value lives in the core's GPD or
// PPD, and each own option names its core option in the option's keyword map.
//
// A mapped feature reads its option from the core model alone and translates the core option
// back to its own keyword (a core option without an own counterpart is answered as the core
// keyword itself). It writes one pair (core feature, mapped option) to the core model; on the
// PostScript core that answer stands, on the Unidrv core a refusal falls back to the plug-in
// store (models in turn, own keyword and option). Its option list is made of its own options
// whose keyword map names an option the core lists (all core options when the entry has no
// options of its own); an own option whose keyword map cannot be read is left out on either
// core. Attributes come from the entry; an option attribute the entry lacks is asked again
// under the core keyword and core option (the PPD model on the PostScript core, the plug-in
// model on the Unidrv core), and a display name the entry cannot give comes from the core
// model.
//
// The keyword map and the core keyword are read at construction and never change. Used on the
// thread of its manager. Operations 28 to 32 follow the base's in declaration order.

#include "framework/model/features/CFeature.h"

#include "framework/description/CDxdEntryHandle.h"

#include <map>
#include <string>
#include <vector>

namespace Zqpf {

class CFeature_PlugIn : public CFeature
{
public:
    // Over the feature `keyword` whose "*Feature:" entry is `entry` (a handle of the plug-in
    // description, which outlives the feature).
    CFeature_PlugIn(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
                    const CDxdEntryHandle& entry, bool needOptionUpdate);
    ~CFeature_PlugIn() override;

    HRESULT BindAttributeAccessor(const char* child, CDDAttribute* accessor) override;
    HRESULT GetOptionAttribute(const char* option, const char* name, DWORD* type, PBYTE* data,
                               DWORD* size) override;
    HRESULT BindOptionAttributeAccessor(const char* option, const char* child,
                                        CDDAttribute* accessor) override;
    // 2 when "*Featuretype:" is "PRINTER_PROPERTY", else 1.
    INT GetFeatureType() override;
    // From "*InputType:": "PickOne" 6, "Integer" 2, "Text" 7, anything else 6; without one, 8
    // when the feature has an "*Action:", else 6.
    BYTE GetInputType() override;
    HRESULT DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size) override;
    HRESULT DoGetData(PVOID buffer, DWORD* size) override;
    HRESULT DoGetOption(const char** option) override;
    HRESULT DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option) override;
    HRESULT DoSetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                  const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                  DWORD* result) override;
    HRESULT DoSetData(const void* data, DWORD size) override;
    HRESULT DoSetOption(const char* option, DWORD* result) override;
    // Mapped: EnumMappedOptions; else EnumOwnOptions.
    HRESULT EnumModelOptions(const char*** options, DWORD* count) override;

    // *mapped is the core option of `option` (true), or `option` itself when it has none
    // (false). The text stays valid while the feature lives.
    /* 28 */ virtual bool MapOptionToCore(const char* option, const char** mapped);
    // The core feature keyword; empty when the feature is not mapped.
    /* 29 */ virtual const char* GetCoreFeatureKeyword();
    // Reads the keyword map of every own option (the plug-in model of `container`); stops
    // when the options cannot be listed.
    /* 30 */ virtual void LoadOptionKeywordMap(CDeviceModelContainer* container);
    // The list of a mapped feature (see above), built on first use; E_FAIL without the plug-in
    // or the core model, or when the core cannot list the core feature's options.
    /* 31 */ virtual HRESULT EnumMappedOptions(const char*** options, DWORD* count);
    // The options of the entry, read on first use; E_FAIL without the plug-in model or when
    // they cannot be listed.
    /* 32 */ virtual HRESULT EnumOwnOptions(const char*** options, DWORD* count);

    bool IsMapped() const { return !m_coreKeyword.empty(); }
    const CDxdEntryHandle& GetEntry() const { return m_entry; }
    // The keyword map as read: own option -> core option.
    const std::map<std::string, std::string>& GetOptionKeywordMap() const { return m_optionMap; }

protected:
    // Replaces a core option by the own option that maps to it, when there is one.
    void MapOptionFromCore(const char** option) const;
    // "*GPDKeywordMap:" under the Unidrv core, "*PPDKeywordMap:" otherwise.
    const char* KeywordMapAttribute() const;

    std::map<std::string, std::string> m_optionMap;
    std::string m_coreKeyword;
    std::vector<const char*> m_ownOptions; // the raw list before restriction
    CDxdEntryHandle m_entry;
};

} // namespace Zqpf
