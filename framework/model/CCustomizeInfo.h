#pragma once
// CCustomizeInfo: how the administrator's customisation treats one feature, as the settings
// model reports it.
//
// A feature of a customised driver carries "*CustomizeFlag:" (CCustomizeState): "NotChange"
// fixes it to its customised default, "DefaultOption" only starts it there. The customised
// default is the model's attribute "DefaultOption" (which answers the customised default first).
// The record is built on the stack over a settings model (borrowed, may be null: then nothing
// is customised) and holds nothing else; every question reads the model afresh. No lock; the
// model's thread.

#include <string>

namespace Zqpf {

class CCustomizeState;
class IDeviceModelMgr;

class CCustomizeInfo
{
public:
    explicit CCustomizeInfo(IDeviceModelMgr* model) : m_model(model) {}
    virtual ~CCustomizeInfo() = default;

    // The first value of the feature's attribute through the model; false (out unchanged)
    // without a model or when the attribute has no value.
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
    // The feature's current option and its customised default are both exactly `option`.
    bool IsDefaultSelected(const std::string& feature, const std::string& option) const;

private:
    IDeviceModelMgr* m_model;
};

} // namespace Zqpf
