/*
 * Answers for one feature, found by its keyword, by asking the device models of its container and
 * laying the customisation over their answers. Construction reads the customise flag and, if that
 * flag calls for it, the customised default; later calls use these kept copies. The public
 * operations apply the customisation and then hand over to the Do operations, which talk to the
 * models. Options are read and written through the plug-in, core and public models in turn, while
 * attributes and option lists come from the model of the feature's own kind. A fixed feature
 * reports its customised default and accepts no other option.
 */
#include "framework/model/features/CFeature.h"

#include "framework/foundation/scramble.h"
#include "framework/model/devmodels/CDeviceModel.h"
#include "framework/model/devmodels/CDeviceModelContainer.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/cstif/constraint_macros.h"
#include "framework/model/features/feature_text.h"

#include "platform/errors.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <list>
#include <string_view>

namespace Zqpf {

namespace {

// Put before a feature's keyword to form the macro name: Duplex is restricted by "@CM_Duplex".
constexpr std::string_view kRestrictingMacroPrefix = "@CM_";

// A null text matches nothing, so callers can pass names and options unchecked.
bool Is(const char* text, std::string_view expected)
{
    return text && expected == text;
}

bool Contains(const std::list<std::string>& list, const char* option)
{
    return option && std::find(list.begin(), list.end(), option) != list.end();
}

// The options that the restricting macro of `keyword` yields; false when the description has
// no such macro.
bool RestrictingMacro(IDeviceModelMgr* owner, const char* keyword, std::list<std::string>* yields)
{
    // Without an owner or a keyword there is no macro to look up, which counts as unrestricted.
    if (!owner || !keyword) return false;
    const std::string macro = std::string(kRestrictingMacroPrefix) + keyword;
    return EvaluateConstraintMacro(owner->GetPlugInDescription(), owner, macro.c_str(), "", yields);
}

} // namespace

// The keyword pointer is kept, not its text, so the string must outlive the feature.
CFeature::CFeature(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
                   INT modelKind, bool needOptionUpdate)
    : m_container(container), m_keyword(keyword), m_modelKind(modelKind), m_owner(owner),
      m_needOptionUpdate(needOptionUpdate ? 1 : 0)
{
    // Has to come before the load: GetFeatureAttribute looks at these flags and would otherwise
    // answer from copies that are still empty.
    m_customize.state.SetFlags(0);
    LoadCustomizeInfo();
}

CFeature::~CFeature() = default;

// Runs while the subclass is not yet in place, so the attributes come from the model of the
// feature's kind; the calls name the base operations to make that plain.
void CFeature::LoadCustomizeInfo()
{
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    if (CFeature::GetFeatureAttribute("*CustomizeFlag:", &type, &data, &size) != S_OK) return;
    // Copied, since the flag text is handed out later from this object and not from the model's
    // buffer.
    m_customize.flagText = std::string(AttributeText(data, size));
    m_customize.state.ParseFlag(m_customize.flagText);
    // Without this flag the customised default is never used, so it is not read either.
    if (!m_customize.state.IsUseDefaultOption()) return;

    type = 0;
    data = nullptr;
    size = 0;
    if (CFeature::GetFeatureAttribute("*CustomizedDefault:", &type, &data, &size) != S_OK) return;
    std::string text(AttributeText(data, size));
    DWORD securityType = 0;
    PBYTE security = nullptr;
    DWORD securitySize = 0;
    // Only the exact value "Encrypt" leads to descrambling; a missing security attribute leaves
    // the text as it was read.
    if (CFeature::DoGetFeatureAttribute("*Security:", &securityType, &security, &securitySize) == S_OK &&
        AttributeText(security, securitySize) == "Encrypt")
        text = DecryptString(text);
    m_customize.customizedDefault = std::move(text);
    m_customize.defaultType = type;
    // The kept size always describes the kept text (a descrambled text is shorter than the
    // scrambled one the model answered).
    m_customize.defaultSize = type == kTypeText ? DWORD(m_customize.customizedDefault.size() + 1) : size;
}

// Null means there is no container or it has no model of this kind; the callers test for it.
CDeviceModel* CFeature::Model(INT kind) const
{
    return m_container ? m_container->GetModel(kind) : nullptr;
}

// Stops at the first S_OK. Otherwise the answer of the last model present is returned: if the
// plug-in model gives E_FAIL and the public one E_INVALIDARG, the caller sees E_INVALIDARG.
// S_FALSE does not end the search, and without any model the answer is E_FAIL.
template <typename Call> HRESULT CFeature::AskModelsInTurn(Call call) const
{
    HRESULT answer = E_FAIL;
    for (INT kind : {kPlugIn, kCore, kPublic}) {
        CDeviceModel* model = Model(kind);
        if (!model) continue;
        answer = call(model);
        if (answer == S_OK) break;
    }
    return answer;
}

// Builds the list on first use and then hands out the same array, which belongs to the feature.
// The entries are the model's own pointers, not copies. A list that ends up empty is not
// remembered and is built again on the next call.
HRESULT CFeature::GetOptionList(const char*** options, DWORD* count, DWORD)
{
    if (!options || !count) return E_FAIL;
    if (m_options.empty()) {
        const char** raw = nullptr;
        DWORD rawCount = 0;
        if (EnumModelOptions(&raw, &rawCount) != S_OK) return E_FAIL;
        // Built apart and then kept: a restricting macro may read this feature's options again
        // while the list is being built, and that inner build must not add to this one.
        std::vector<const char*> built;
        if (BuildRestrictedOptionList(raw, rawCount, built) != S_OK) return E_FAIL;
        // If an inner build has already filled the list, that one is kept, because its array may
        // have been handed out.
        if (m_options.empty()) m_options = std::move(built);
    }
    *options = m_options.data();
    *count = static_cast<DWORD>(m_options.size());
    return S_OK;
}

HRESULT CFeature::GetData(PVOID buffer, DWORD* size)
{
    return DoGetData(buffer, size);
}

// The models are asked even when the feature is fixed, so that their failure still reaches the
// caller; only a successful answer is replaced by the customised default.
HRESULT CFeature::GetOption(const char** option)
{
    const HRESULT answer = DoGetOption(option);
    if (answer == S_OK && IsFixed() && option) *option = m_customize.customizedDefault.c_str();
    return answer;
}

HRESULT CFeature::GetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option)
{
    const HRESULT answer = DoGetOptionFromDevmode(devmode, size, option);
    if (answer == S_OK && IsFixed() && option) *option = m_customize.customizedDefault.c_str();
    return answer;
}

HRESULT CFeature::SetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                      const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                      DWORD* result)
{
    // Another option than the fixed one is turned down with S_FALSE before a model is asked, so
    // written and result stay unset. Only the first pair is compared.
    if (IsFixed() && pairs && count > 0 && !Is(pairs[0].pszOption, m_customize.customizedDefault))
        return S_FALSE;
    return DoSetOptionsInDevmode(devmode, size, resolveConflicts, pairs, count, written, result);
}

HRESULT CFeature::SetData(const void* data, DWORD size)
{
    // Raw data has no option text to compare with the fixed one, so it is refused outright with
    // E_FAIL.
    if (IsFixed()) return E_FAIL;
    return DoSetData(data, size);
}

HRESULT CFeature::SetOption(const char* option, DWORD* result)
{
    // Setting the fixed option itself still goes to the models.
    if (IsFixed() && !Is(option, m_customize.customizedDefault)) return S_FALSE;
    return DoSetOption(option, result);
}

// Settles the names touched by customisation first and leaves the rest to DoGetFeatureAttribute.
// Type and size may be null; local scratch values stand in for them, so the code below can write
// without further checks.
HRESULT CFeature::GetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size)
{
    if (!name || !data) return E_FAIL;
    DWORD typeScratch = 0;
    DWORD sizeScratch = 0;
    if (!type) type = &typeScratch;
    if (!size) size = &sizeScratch;

    const bool customizedDefault = m_customize.state.IsUseDefaultOption();
    // Answered from the kept copy, so the pointer leads into this object and the model is not
    // asked.
    if (customizedDefault && Is(name, "DefaultOption")) {
        *type = m_customize.defaultType;
        *data = reinterpret_cast<PBYTE>(m_customize.customizedDefault.data());
        *size = m_customize.defaultSize;
        return S_OK;
    }
    const bool flagAsked = Is(name, "*CustomizeFlag:");
    if (flagAsked) {
        // Non-zero flags mean that the flag text was loaded, so the kept text is the answer.
        if (m_customize.state.GetFlags() != 0) {
            *type = kTypeText;
            *data = reinterpret_cast<PBYTE>(m_customize.flagText.data());
            *size = static_cast<DWORD>(m_customize.flagText.size() + 1);
            return S_OK;
        }
        // While the owner has not loaded the customisation, the answer is m_none and the model is
        // not asked.
        if (!m_owner || !m_owner->IsCustomizeLoaded()) {
            *type = kTypeText;
            *data = reinterpret_cast<PBYTE>(const_cast<char*>(m_none));
            *size = static_cast<DWORD>(std::strlen(m_none) + 1);
            return S_OK;
        }
    }
    // "*FactoryDefault:" is the description's default, never the customised one.
    HRESULT answer =
        DoGetFeatureAttribute(Is(name, "*FactoryDefault:") ? "DefaultOption" : name, type, data, size);
    // A flag the model does not know is not an error: the caller gets S_OK with m_none.
    if (answer != S_OK && flagAsked) {
        *type = kTypeText;
        *data = reinterpret_cast<PBYTE>(const_cast<char*>(m_none));
        *size = static_cast<DWORD>(std::strlen(m_none) + 1);
        return S_OK;
    }
    // A feature without a customised default answers with its ordinary one.
    if (answer != S_OK && Is(name, "*CustomizedDefault:"))
        answer = DoGetFeatureAttribute("DefaultOption", type, data, size);
    return answer;
}

HRESULT CFeature::BindAttributeAccessor(const char*, CDDAttribute*)
{
    return E_FAIL;
}

// Asks only the model of the feature's kind, without falling back to the others as option reads
// do.
HRESULT CFeature::GetOptionAttribute(const char* option, const char* name, DWORD* type, PBYTE* data,
                                     DWORD* size)
{
    CDeviceModel* model = Model(m_modelKind);
    if (!model) return E_FAIL;
    return model->GetOptionAttribute(m_keyword, option, name, type, data, size);
}

HRESULT CFeature::BindOptionAttributeAccessor(const char*, const char*, CDDAttribute*)
{
    return E_FAIL;
}

INT CFeature::GetFeatureType()
{
    return 0;
}

BYTE CFeature::GetInputType()
{
    return kInputUnknown;
}

const char* CFeature::GetName()
{
    return m_keyword;
}

HRESULT CFeature::DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size)
{
    // This attribute belongs to the feature itself and is answered even when there is no model.
    if (Is(name, "NeedOptionUpdate")) return GetNeedOptionUpdate(type, data, size);
    CDeviceModel* model = Model(m_modelKind);
    if (!model) return E_FAIL;
    return model->GetFeatureAttribute(m_keyword, name, type, data, size);
}

HRESULT CFeature::DoGetData(PVOID, DWORD*)
{
    return E_FAIL;
}

HRESULT CFeature::DoGetOption(const char** option)
{
    return AskModelsInTurn([&](CDeviceModel* model) { return model->GetOption(m_keyword, option); });
}

HRESULT CFeature::DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option)
{
    return AskModelsInTurn(
        [&](CDeviceModel* model) { return model->GetOptionFromDevmode(devmode, size, m_keyword, option); });
}

HRESULT CFeature::DoSetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                        const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                        DWORD* result)
{
    return AskModelsInTurn([&](CDeviceModel* model) {
        return model->SetOptionsInDevmode(devmode, size, resolveConflicts, pairs, count, written, result);
    });
}

HRESULT CFeature::DoSetData(const void*, DWORD)
{
    return E_FAIL;
}

HRESULT CFeature::DoSetOption(const char* option, DWORD* result)
{
    // The pair lives on the stack and is valid only during the calls below.
    const PRINT_FEATURE_OPTION pair{m_keyword, option};
    return AskModelsInTurn([&](CDeviceModel* model) { return model->SetOption(&pair, result); });
}

// Hands out the address of the feature's own flag byte, so the answer is valid as long as the
// feature lives.
HRESULT CFeature::GetNeedOptionUpdate(DWORD* type, PBYTE* data, DWORD* size)
{
    if (!data) return E_FAIL;
    if (type) *type = kTypeBoolean;
    *data = &m_needOptionUpdate;
    if (size) *size = 1;
    return S_OK;
}

HRESULT CFeature::GetFeatureAttributeString(const char* name, PBYTE* data)
{
    DWORD type = 0;
    DWORD size = 0;
    return DoGetFeatureAttribute(name, &type, data, &size);
}

HRESULT CFeature::EnumModelOptions(const char*** options, DWORD* count)
{
    CDeviceModel* model = Model(m_modelKind);
    if (!model) return E_FAIL;
    return model->EnumOptions(m_keyword, options, count);
}

// Filters a list that already exists, by the macro of a keyword that need not be this feature's.
// Without a macro the list stays as it is; a macro that yields nothing empties it. The order is
// kept.
HRESULT CFeature::RestrictOptionList(const char* keyword, std::vector<const char*>& options)
{
    std::list<std::string> yields;
    if (!RestrictingMacro(m_owner, keyword, &yields)) return S_OK;
    std::erase_if(options, [&](const char* option) { return !Contains(yields, option); });
    return S_OK;
}

// Copies the model's options that the macro allows, in the model's order. From None,
// DuplexLongEdge and DuplexShortEdge, a macro yielding DuplexShortEdge and None leaves None,
// DuplexShortEdge. A null array counts as empty.
HRESULT CFeature::BuildRestrictedOptionList(const char** options, DWORD count, std::vector<const char*>& out)
{
    out.clear();
    if (!options) count = 0;
    std::list<std::string> yields;
    const bool restricted = RestrictingMacro(m_owner, m_keyword, &yields);
    for (DWORD i = 0; i < count; ++i)
        if (!restricted || Contains(yields, options[i])) out.push_back(options[i]);
    return S_OK;
}

// Tests mask bits in the dmFields value, which the public model gives as decimal text. Any missing
// or unreadable answer counts as "not present".
bool CFeature::HasDevmodeField(DEVMODEW* devmode, DWORD size, DWORD mask)
{
    CDeviceModel* model = Model(kPublic);
    const char* fields = nullptr;
    // The pointer is tested as well, because a model can answer S_OK without setting it.
    if (!model || model->GetOptionFromDevmode(devmode, size, "DMFields", &fields) != S_OK || !fields)
        return false;
    const std::string_view text(fields);
    // The text may be negative: "-2147483647" is parsed into the wide type and narrowed to
    // 0x80000001, so a mask of 0x80000000 finds its bit.
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number; a value followed by other characters is rejected.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    return (static_cast<DWORD>(value) & mask) != 0;
}

} // namespace Zqpf
