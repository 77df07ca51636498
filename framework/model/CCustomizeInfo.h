#pragma once
// CCustomizeInfo: how the administrator's customisation treats one feature, asked through a
// settings model.
//
// A customised driver marks features with "*CustomizeFlag:" (CCustomizeState): a fixed feature
// ("NotChange") keeps its customised default, a feature with "DefaultOption" starts from it.
// The record reads the flag and the customised default ("DefaultOption", which the model
// answers with the customised default while one is in force) through the model at each
// question; it holds nothing else. Whether the driver is customised at all is
// CDriverCustomizeInfo's question. Built on the stack over a borrowed model; without a model
// every answer is false (E_FAIL).

#include "framework/model/CCustomizeState.h"

#include "platform/types.h"

#include <string>

namespace Zqpf {

class IDeviceModelMgr;

class CCustomizeInfo
{
public:
    explicit CCustomizeInfo(IDeviceModelMgr* model) : m_model(model) {}
    virtual ~CCustomizeInfo() = default;

    // The first text of the feature's attribute; E_FAIL without a model, the model's failure,
    // or E_FAIL for an attribute without texts.
    HRESULT GetFeatureAttribute(const std::string& feature, const std::string& attribute,
                                std::string& out) const;
    // The feature's "*CustomizeFlag:" parsed into *state; false when the feature has none.
    bool GetCustomizeState(const std::string& feature, CCustomizeState& state) const;
    // The feature is fixed (flag bit 4).
    bool IsNotChange(const std::string& feature) const;
    // The feature starts from its customised default (flag bit 2; fixed features too).
    bool IsUseDefaultOption(const std::string& feature) const;
    // The feature's "DefaultOption" (its customised default while one is in force); false when
    // it cannot be read.
    bool GetDefaultOption(const std::string& feature, std::string& option) const;
    // The feature is fixed and its customised default is exactly `option`.
    bool IsFixedToOption(const std::string& feature, const std::string& option) const;
    // The feature's current option and its customised default are both exactly `option`.
    bool IsDefaultSelected(const std::string& feature, const std::string& option) const;

private:
    IDeviceModelMgr* m_model;
};

} // namespace Zqpf
