#pragma once
// Test support: a data manager over tables, for the constraint messages and their callers.
//
// Texts: LoadString answers `texts` and, for an id it lacks, the made-up text
// "[<id>:%1|%2|%3|%4]" (so a test sees which inserts a paragraph got, in order), unless
// `synthesize` is false. Display names, current options, feature and global attributes and
// the "@CM_NoConstraintMessageFeatures" list come from their tables; SetOptionString records
// each write and updates the current option. Every other operation answers as
// CDataMgrStub. The library lists that LoadString was asked for are kept in `libraries`.

#include "framework/foundation/strings.h"
#include "framework/model/testing/CDeviceModelMgrStub.h"

#include <list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Zqpf {

class CFakeDataMgr : public CDataMgrStub
{
public:
    static std::u16string MadeUpText(UINT id)
    {
        const std::string digits = std::to_string(id);
        return u"[" + std::u16string(digits.begin(), digits.end()) + u":%1|%2|%3|%4]";
    }

    bool LoadString(const std::u16string& list, UINT id, std::u16string& text) override
    {
        libraries.push_back(list);
        if (const auto found = texts.find(id); found != texts.end()) {
            text = found->second;
            return true;
        }
        if (!synthesize) return false;
        text = MadeUpText(id);
        return true;
    }
    bool GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) override
    {
        const auto found = featureNames.find(feature);
        if (found == featureNames.end()) return false;
        name = found->second;
        return true;
    }
    bool GetOptionDisplayNameW(const std::string& feature, const std::string& option,
                               std::u16string& name) override
    {
        const auto found = optionNames.find({feature, option});
        if (found == optionNames.end()) return false;
        name = found->second;
        return true;
    }
    HRESULT GetOptionW(const std::string& feature, std::u16string& option) override
    {
        const auto found = current.find(feature);
        if (found == current.end()) return E_FAIL;
        option = Utf8ToWString(found->second);
        return S_OK;
    }
    HRESULT GetOptionString(const std::string& feature, std::string& option) override
    {
        const auto found = current.find(feature);
        option = found == current.end() ? std::string() : found->second;
        return found == current.end() ? E_FAIL : S_OK;
    }
    HRESULT SetOptionString(const std::string& feature, const std::string& option) override
    {
        writes.emplace_back(feature, option);
        current[feature] = option;
        return S_OK;
    }
    HRESULT GetFeatureAttributeString(const std::string& feature, const std::string& attribute,
                                      std::list<std::string>& values) override
    {
        const auto found = attributes.find({feature, attribute});
        if (found == attributes.end()) return E_FAIL;
        values.insert(values.end(), found->second.begin(), found->second.end());
        return S_OK;
    }
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override
    {
        const auto found = globals.find(attribute);
        if (found == globals.end()) return E_FAIL;
        value = found->second;
        return S_OK;
    }
    bool EvaluateMacro(const char* macro, const char* context, std::list<std::string>& values) override
    {
        macros.emplace_back(macro ? macro : "", context ? context : "");
        if (!unnamedFeatures || std::string(macro ? macro : "") != "@CM_NoConstraintMessageFeatures")
            return false;
        values.insert(values.end(), unnamedFeatures->begin(), unnamedFeatures->end());
        return true;
    }
    HANDLE GetContext() override { return printer; }
    IDeviceModelMgr* GetDeviceModelMgr() override { return model; }

    std::map<UINT, std::u16string> texts;
    bool synthesize = true;
    std::map<std::string, std::u16string> featureNames;
    std::map<std::pair<std::string, std::string>, std::u16string> optionNames;
    std::map<std::string, std::string> current;
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> attributes;
    std::map<std::string, std::string> globals;
    std::optional<std::vector<std::string>> unnamedFeatures;
    HANDLE printer = nullptr;
    IDeviceModelMgr* model = nullptr;

    std::vector<std::u16string> libraries;
    std::vector<std::pair<std::string, std::string>> writes;
    std::vector<std::pair<std::string, std::string>> macros;
};

} // namespace Zqpf
