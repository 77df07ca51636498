#pragma once
// Test support: the base of the table-made settings models of the layers above the model. It
// answers the feature, option and global attributes from tables; whatever is not in a table
// fails to read, as the manager answers for an attribute the description lacks.

#include "framework/model/testing/CDeviceModelMgrStub.h"

#include "platform/errors.h"

#include <list>
#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace plvtest {

class CTableAttributesStub : public Zqpf::CDeviceModelMgrStub
{
public:
    std::map<std::pair<std::string, std::string>, std::list<std::string>> featureAttributes;
    std::map<std::tuple<std::string, std::string, std::string>, std::list<std::string>> optionAttributes;
    std::map<std::string, std::string> globals;

    HRESULT GetFeatureAttributeString(const std::string& keyword, const std::string& attribute,
                                      std::list<std::string>& out) override
    {
        const auto it = featureAttributes.find({keyword, attribute});
        if (it == featureAttributes.end()) return E_FAIL;
        out.insert(out.end(), it->second.begin(), it->second.end());
        return S_OK;
    }
    HRESULT GetOptionAttributeString(const std::string& keyword, const std::string& option,
                                     const std::string& attribute, std::list<std::string>& out) override
    {
        const auto it = optionAttributes.find({keyword, option, attribute});
        if (it == optionAttributes.end()) return E_FAIL;
        out.insert(out.end(), it->second.begin(), it->second.end());
        return S_OK;
    }
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override
    {
        const auto it = globals.find(attribute);
        if (it == globals.end()) return E_FAIL;
        value = it->second;
        return S_OK;
    }
};

} // namespace plvtest
