#pragma once
// CCustomizeInfo: how a customised driver treats one feature.
//
// A customised driver (CDriverCustomizeInfo) marks single features with "*CustomizeFlag:":
// "NotChange" fixes the feature to its customised default, so the user cannot change it;
// "DefaultOption" lets it start from that default; "None", or no flag, leaves it as the
// description has it. The record answers these questions for the user interface, the
// constraint engine (fixed features stay out of its solutions), the settings model and the
// DEVMODE handler, reading through a settings model or, where there is none, a light accessor
// of the DEVMODE (ILiteCustomizeAccess).
//
// Through the settings model a feature of a driver that is not customised reads "None", and
// the attribute "DefaultOption" is the customised default while one is in force (the
// description's default otherwise). Through a light accessor "DefaultOption" is read as the
// feature's "*DefaultOption:", which the accessor answers with the customised default on a
// customised driver.
//
// Built on the stack over one of the two (both borrowed; the other null); it holds nothing
// else. No lock; the owner's thread.

#include "framework/model/CCustomizeState.h"

#include "platform/types.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Zqpf {

class IDeviceModelMgr;
class ILiteCustomizeAccess;

class CCustomizeInfo
{
public:
    explicit CCustomizeInfo(IDeviceModelMgr* model) : m_model(model) {}
    explicit CCustomizeInfo(ILiteCustomizeAccess* lite) : m_lite(lite) {}
    virtual ~CCustomizeInfo() = default;

    // The first text of the attribute `attribute` of `feature` into `text`: through the
    // model's GetFeatureAttributeString; through the light accessor's feature read, where the
    // attribute "DefaultOption" is the entry "*DefaultOption:" and any other name is read as it
    // is. E_FAIL with neither, or when the read gives no text (`text` untouched then).
    HRESULT GetFeatureAttribute(const std::string& feature, const std::string& attribute, std::string& text);
    // The feature's "*CustomizeFlag:" parsed into `state` (CCustomizeState::ParseFlag); false,
    // `state` untouched, when the feature has none.
    bool GetCustomizeState(const std::string& feature, CCustomizeState& state);
    // Fixed: its flags have 0x4 ("NotChange").
    bool IsNotChange(const std::string& feature);
    // Starts from its customised default: its flags have 0x2 ("DefaultOption" and fixed ones).
    bool IsUseDefaultOption(const std::string& feature);
    // The attribute "DefaultOption" into `option`; false, `option` untouched, when it cannot be
    // read.
    bool GetDefaultOption(const std::string& feature, std::string& option);
    // Fixed, and its customised default is exactly `option` (false when that cannot be read).
    bool IsFixedToOption(const std::string& feature, std::string_view option);
    // The feature's current option (needs the model) and its customised default both are
    // exactly `option`.
    bool IsDefaultSelected(const std::string& feature, std::string_view option);

private:
    IDeviceModelMgr* m_model = nullptr;
    ILiteCustomizeAccess* m_lite = nullptr;
};

} // namespace Zqpf
