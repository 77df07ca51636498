#pragma once
// Test support: a device model manager made of tables, for the constraint engine's language
// tests: current options, option lists (by paper-size category mask where a test needs one),
// feature, option and global attributes, and the description it answers for macros. What is not
// in a table fails to read, as the manager answers for a feature the description lacks; the
// feature array lists the features with a current option or an option list.

#include "framework/foundation/strings.h"
#include "framework/model/testing/table_attributes.h"

#include "platform/errors.h"

#include <list>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace plvtest {

class CTableManager : public CTableAttributesStub
{
public:
    std::map<std::string, std::string> options;
    std::map<std::string, std::vector<std::string>> optionLists;
    // Lists of one category mask, where they differ from the whole list.
    std::map<std::pair<std::string, DWORD>, std::vector<std::string>> maskedLists;
    Zqpf::CDeviceDescription_PlugIn* description = nullptr;
    // Every option read, in order (feature names).
    std::vector<std::string> reads;

    HRESULT GetOptionString(const std::string& keyword, std::string& option) override
    {
        reads.push_back(keyword);
        const auto it = options.find(keyword);
        if (it == options.end()) {
            option.clear();
            return E_FAIL;
        }
        option = it->second;
        return S_OK;
    }
    HRESULT GetOptionW(const std::string& keyword, std::u16string& option) override
    {
        const auto it = options.find(keyword);
        if (it == options.end() || it->second.empty()) return E_FAIL; // as the manager answers
        option = Zqpf::Utf8ToWString(it->second);
        return S_OK;
    }
    HRESULT SetOptionString(const std::string& keyword, const std::string& option) override
    {
        options[keyword] = option;
        return S_OK;
    }
    HRESULT EnumFeatures(const char*** keywords, DWORD* count) override
    {
        if (!keywords || !count) return E_INVALIDARG;
        std::set<std::string> names;
        for (const auto& [name, option] : options) names.insert(name);
        for (const auto& [name, list] : optionLists) names.insert(name);
        m_names.assign(names.begin(), names.end());
        m_array.clear();
        for (const std::string& name : m_names) m_array.push_back(name.c_str());
        *keywords = m_array.data();
        *count = static_cast<DWORD>(m_array.size());
        return S_OK;
    }
    HRESULT GetOptionNames(const std::string& keyword, std::vector<std::string>& out, DWORD mask) override
    {
        if (const auto masked = maskedLists.find({keyword, mask}); masked != maskedLists.end()) {
            out.insert(out.end(), masked->second.begin(), masked->second.end());
            return S_OK;
        }
        const auto it = optionLists.find(keyword);
        if (it == optionLists.end()) return E_FAIL;
        out.insert(out.end(), it->second.begin(), it->second.end());
        return S_OK;
    }
    Zqpf::CDeviceDescription_PlugIn* GetPlugInDescription() override { return description; }

    // A paper size with its dimensions (width, length).
    void AddPaper(const std::string& option, int width, int length)
    {
        optionLists["PaperSize"].push_back(option);
        optionAttributes[{"PaperSize", option, "PaperDimension"}] = {std::to_string(width),
                                                                     std::to_string(length)};
    }

private:
    std::vector<std::string> m_names;
    std::vector<const char*> m_array;
};

} // namespace plvtest
