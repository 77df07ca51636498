#pragma once
// CCustomizeInfo: how the administrator's customisation treats one feature, as the settings
// model or, where there is none, the light accessor of a DEVMODE reports it.
//
// A feature of a customised driver carries "*CustomizeFlag:" (CCustomizeState): "NotChange"
// fixes it to its customised default, "DefaultOption" only starts it there; "None", or no flag,
// leaves it as the description has it. The customised default is the model's attribute
// "DefaultOption" (which answers the customised default first); through a light accessor
// (ILiteCustomizeAccess) it is the feature's "*DefaultOption:", which the accessor answers with
// the customised default on a customised driver. Through the model, a feature of a driver that
// is not customised reads "None".
//
// The record is built on the stack over a settings model or a light accessor (borrowed, may be
// null: then nothing is customised) and holds nothing else; every question reads afresh. No
// lock; the owner's thread.

#include <cstddef>
#include <list>
#include <string>

namespace Zqpf {

class CCustomizeState;
class IDeviceModelMgr;
class ILiteCustomizeAccess;

class CCustomizeInfo
{
public:
    explicit CCustomizeInfo(IDeviceModelMgr* model) : m_model(model) {}
    explicit CCustomizeInfo(ILiteCustomizeAccess* lite) : m_lite(lite) {}
    // Neither: nothing is customised.
    explicit CCustomizeInfo(std::nullptr_t) {}
    virtual ~CCustomizeInfo() = default;

    // The first value of the feature's attribute through the model, or through the light
    // accessor's feature read (the attribute "DefaultOption" read as the entry
    // "*DefaultOption:", any other name as it is); false (out unchanged) with neither or when the
    // attribute has no value.
    bool GetFeatureAttribute(const std::string& feature, const std::string& attribute,
                             std::string& value) const;
    // The feature's "*CustomizeFlag:" words parsed into `state`; false when it has none.
    bool GetCustomizeState(const std::string& feature, CCustomizeState& state) const;
    // The feature is fixed ("NotChange").
    bool IsNotChange(const std::string& feature) const;
    // The feature starts from its customised default (fixed features too).
    bool IsUseDefaultOption(const std::string& feature) const;
    // The customised default ("DefaultOption"); false when it cannot be read.
    bool GetDefaultOption(const std::string& feature, std::string& option) const;
    // The feature is fixed and its customised default is exactly `option`.
    bool IsFixedToOption(const std::string& feature, const std::string& option) const;
    // The feature's current option (needs the model) and its customised default are both
    // exactly `option`.
    bool IsDefaultSelected(const std::string& feature, const std::string& option) const;

private:
    // The attribute's values through the model or the light accessor; false with neither or
    // when the read fails.
    bool ReadFeatureValues(const std::string& feature, const std::string& attribute,
                           std::list<std::string>& values) const;

    IDeviceModelMgr* m_model = nullptr;
    ILiteCustomizeAccess* m_lite = nullptr;
};

} // namespace Zqpf
