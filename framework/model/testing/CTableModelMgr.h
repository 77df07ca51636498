#pragma once
// Test support: a device model manager answering from tables, for code that only reads and
// writes settings through IDeviceModelMgr (the paper checks, the paper geometry).
//
// `options` holds each feature's current option as text; GetOptionString and GetOptionInt read
// it (E_FAIL for a feature it lacks), SetOptionString and SetOptionInt write it (E_FAIL for a
// feature named in `refused`). `texts` holds attribute values as lists of texts by (feature,
// option, attribute) for GetOptionAttributeString; `globals` the global attributes. Every write
// is recorded in `writes` as "feature=value".

#include "framework/model/testing/CDeviceModelMgrStub.h"

#include <charconv>
#include <list>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace plvtest {

class CTableModelMgr : public Zqpf::CDeviceModelMgrStub
{
public:
    using CKey = std::tuple<std::string, std::string, std::string>;

    HRESULT GetOptionString(const std::string& keyword, std::string& option) override
    {
        const auto found = options.find(keyword);
        if (found == options.end()) {
            option.clear();
            return E_FAIL;
        }
        option = found->second;
        return S_OK;
    }
    HRESULT GetOptionInt(const std::string& keyword, INT& value) override
    {
        value = 0;
        const auto found = options.find(keyword);
        if (found == options.end()) return E_FAIL;
        const std::string& text = found->second;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return S_OK;
    }
    HRESULT SetOptionString(const std::string& keyword, const std::string& option) override
    {
        if (refused.count(keyword)) return E_FAIL;
        options[keyword] = option;
        writes.push_back(keyword + "=" + option);
        return S_OK;
    }
    HRESULT SetOptionInt(const std::string& keyword, INT value) override
    {
        return SetOptionString(keyword, std::to_string(value));
    }
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override
    {
        const auto found = globals.find(attribute);
        if (found == globals.end()) return E_FAIL;
        value = found->second;
        return S_OK;
    }
    HRESULT GetOptionAttributeString(const std::string& keyword, const std::string& option,
                                     const std::string& attribute, std::list<std::string>& values) override
    {
        const auto found = texts.find({keyword, option, attribute});
        if (found == texts.end()) return E_FAIL;
        values.insert(values.end(), found->second.begin(), found->second.end());
        return S_OK;
    }

    // A paper of "PaperSize" with its dimension and its area as the manager answers them:
    // (width, length) and (top, bottom, right, left), micrometres.
    void AddPaper(const std::string& paper, INT32 width, INT32 length, INT32 left, INT32 bottom, INT32 right,
                  INT32 top)
    {
        texts[{"PaperSize", paper, "PaperDimension"}] = {std::to_string(width), std::to_string(length)};
        texts[{"PaperSize", paper, "ImageableArea"}] = {std::to_string(top), std::to_string(bottom),
                                                        std::to_string(right), std::to_string(left)};
    }

    std::map<std::string, std::string> options;
    std::map<CKey, std::list<std::string>> texts;
    std::map<std::string, std::string> globals;
    std::set<std::string> refused;
    std::vector<std::string> writes;
};

} // namespace plvtest
