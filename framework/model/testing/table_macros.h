#pragma once
// Test support: the constraint engine's macros as a table (macro name to its options), counting
// the evaluations. Lend it with Zqpf::SetCstMacroEvaluator.

#include "framework/model/cstif/constraint_macros.h"

#include <list>
#include <map>
#include <string>

namespace plvtest {

class CTableMacros : public Zqpf::ICstMacroEvaluator
{
public:
    bool EvaluateConstraintMacro(Zqpf::CDeviceDescription_PlugIn*, Zqpf::IDeviceModelMgr*, const char* macro,
                                 const char*, std::list<std::string>* options) override
    {
        ++evaluations;
        const auto found = macros.find(macro);
        if (found == macros.end()) return false;
        options->insert(options->end(), found->second.begin(), found->second.end());
        return true;
    }

    std::map<std::string, std::list<std::string>> macros;
    int evaluations = 0;
};

} // namespace plvtest
