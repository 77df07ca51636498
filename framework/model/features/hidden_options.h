#pragma once
// Which options of a feature the constraint rules hide, as the settings model asks for them.
//
// The constraint engine sits above the settings model and reads it, so the model cannot call it
// directly: the engine lends the model a source of option levels once per process
// (SetHiddenOptionSource), and code of the model asks through GetHiddenOptions. Until a source
// is lent, no option is hidden, exactly as for a description without rules.

#include <string>
#include <vector>

namespace Zqpf {

class CDeviceDescription_PlugIn;
class IDeviceModelMgr;

class IHiddenOptionSource
{
public:
    virtual ~IHiddenOptionSource() = default;
    // The option keywords of `feature` whose constraint level, under the rules of
    // `description` over the settings of `manager`, is HIDE (10), appended to *options in the
    // feature's option order. False, *options unchanged, when the levels cannot be had (no
    // constraint handler can be made). Never throws.
    virtual bool GetHiddenOptions(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                                  const char* feature, std::vector<std::string>* options) = 0;
};

// Lends the process its source (not owned; it must outlive every use), or withdraws it with
// null. Cleared by PlvResetProcessState().
void SetHiddenOptionSource(IHiddenOptionSource* source);
IHiddenOptionSource* GetHiddenOptionSource();

// The lent source's answer; false without a source or with a null argument.
bool GetHiddenOptions(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager, const char* feature,
                      std::vector<std::string>* options);

} // namespace Zqpf
