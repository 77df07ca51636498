#pragma once
// A settings model for the job header's tests, made of tables: current options, option lists,
// feature and option attributes and global attributes. Whatever is not in a table fails to read,
// as the manager answers for a feature the description lacks.

#include "framework/foundation/strings.h"
#include "framework/model/testing/table_attributes.h"

#include "platform/errors.h"

#include <cstdlib>
#include <list>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace plvtest {

class CTableModel : public CTableAttributesStub
{
public:
    std::map<std::string, std::string> options; // UTF-8 option texts
    std::map<std::string, std::vector<std::string>> optionLists;

    // Whether the job header goes to the device in UTF-8 ("pfsst_PJLUTF8" "On").
    bool IsPjlUtf8() const
    {
        const auto it = options.find("pfsst_PJLUTF8");
        return it != options.end() && it->second == "On";
    }

    HRESULT GetOptionString(const std::string& keyword, std::string& option) override
    {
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
        if (it == options.end()) return E_FAIL;
        const std::u16string wide = Zqpf::Utf8ToWString(it->second);
        if (wide.empty()) return E_FAIL; // an empty conversion fails, as the manager's does
        option = wide;
        return S_OK;
    }
    HRESULT GetOptionInt(const std::string& keyword, INT& value) override
    {
        value = 0;
        const auto it = options.find(keyword);
        if (it == options.end()) return E_FAIL;
        value = static_cast<INT>(std::strtol(it->second.c_str(), nullptr, 10)); // its leading decimal
        return S_OK;
    }
    HRESULT GetOptionNames(const std::string& keyword, std::vector<std::string>& out, DWORD) override
    {
        const auto it = optionLists.find(keyword);
        if (it == optionLists.end()) return E_FAIL;
        out.insert(out.end(), it->second.begin(), it->second.end());
        return S_OK;
    }
};

} // namespace plvtest
