#pragma once
// Test support: a device model answering from a table, for the core (kind 1) and public
// (kind 2) places of a model container, and a container whose core kind a test chooses.
//
// CTableModel holds features with their options, current option and attributes, and options
// with their attributes. Reads answer S_OK from the table and E_FAIL for what it lacks; writes
// change the current option, or answer `refusal` while it is set. Every call is recorded in
// `calls` as "Operation feature[=option]". Texts handed out stay valid while the model lives
// and the table is not changed.

#include "framework/model/devmodels/CDeviceModel.h"
#include "framework/model/devmodels/CDeviceModelContainer.h"

#include "platform/errors.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plvtest {

class CTableModel : public Zqpf::CDeviceModel
{
public:
    struct CFeatureRow
    {
        std::vector<std::string> options;
        std::string current;
        std::map<std::string, std::string> attributes;                               // narrow texts
        std::map<std::pair<std::string, std::string>, std::string> optionAttributes; // (option, name)
        std::vector<const char*> optionArray;
    };

    CFeatureRow& Add(const std::string& feature, std::vector<std::string> options, std::string current = {})
    {
        CFeatureRow& row = features[feature];
        row.options = std::move(options);
        row.current = current.empty() && !row.options.empty() ? row.options.front() : current;
        order.push_back(feature);
        return row;
    }

    HRESULT EnumFeatures(const char*** list, DWORD* count) override
    {
        calls.push_back("EnumFeatures");
        if (failEnumFeatures) return E_FAIL;
        keywordArray.clear();
        for (const std::string& feature : order) keywordArray.push_back(feature.c_str());
        *list = keywordArray.data();
        *count = static_cast<DWORD>(keywordArray.size());
        return S_OK;
    }
    HRESULT EnumOptions(const char* feature, const char*** list, DWORD* count) override
    {
        calls.push_back(std::string("EnumOptions ") + feature);
        const auto found = features.find(feature);
        if (found == features.end() || found->second.options.empty()) return E_FAIL;
        CFeatureRow& row = found->second;
        row.optionArray.clear();
        for (const std::string& option : row.options) row.optionArray.push_back(option.c_str());
        *list = row.optionArray.data();
        *count = static_cast<DWORD>(row.optionArray.size());
        return S_OK;
    }
    HRESULT GetOption(const char* feature, const char** option) override
    {
        calls.push_back(std::string("GetOption ") + feature);
        const auto found = features.find(feature);
        if (found == features.end()) return E_FAIL;
        *option = found->second.current.c_str();
        return S_OK;
    }
    HRESULT GetOptionFromDevmode(DEVMODEW*, DWORD, const char* feature, const char** option) override
    {
        calls.push_back(std::string("GetOptionFromDevmode ") + feature);
        const auto found = features.find(feature);
        if (found == features.end()) return E_FAIL;
        *option = found->second.current.c_str();
        return S_OK;
    }
    HRESULT SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result) override
    {
        return Set("SetOption", pair, result);
    }
    HRESULT SetOptionsInDevmode(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                DWORD* written, DWORD* result) override
    {
        if (count != 1) calls.push_back("SetOptionsInDevmode count " + std::to_string(count));
        const HRESULT answer = Set("SetOptionsInDevmode", pairs, result);
        if (answer == S_OK && written) *written = 1;
        return answer;
    }
    HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, PBYTE* data,
                                DWORD* size) override
    {
        calls.push_back(std::string("GetFeatureAttribute ") + feature + " " + attribute);
        const auto found = features.find(feature);
        if (found == features.end()) return E_FAIL;
        const auto value = found->second.attributes.find(attribute);
        if (value == found->second.attributes.end()) return E_FAIL;
        return Text(value->second, type, data, size);
    }
    HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, PBYTE* data, DWORD* size) override
    {
        const auto value = globals.find(attribute);
        if (value == globals.end()) return E_FAIL;
        return Text(value->second, type, data, size);
    }
    HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                               PBYTE* data, DWORD* size) override
    {
        calls.push_back(std::string("GetOptionAttribute ") + feature + " " + option + " " + attribute);
        const auto found = features.find(feature);
        if (found == features.end()) return E_FAIL;
        const auto value = found->second.optionAttributes.find({option, attribute});
        if (value == found->second.optionAttributes.end()) return E_FAIL;
        return Text(value->second, type, data, size);
    }

    std::map<std::string, CFeatureRow> features;
    std::vector<std::string> order;
    std::map<std::string, std::string> globals;
    std::vector<std::string> calls;
    HRESULT refusal = S_OK; // the answer of every write while not S_OK
    bool failEnumFeatures = false;

private:
    HRESULT Set(const char* operation, const PRINT_FEATURE_OPTION* pair, DWORD* result)
    {
        calls.push_back(std::string(operation) + " " + pair->pszFeature + "=" + pair->pszOption);
        if (refusal != S_OK) return refusal;
        const auto found = features.find(pair->pszFeature);
        if (found == features.end()) return E_FAIL;
        found->second.current = pair->pszOption;
        if (result) *result = 0;
        return S_OK;
    }
    static HRESULT Text(const std::string& text, DWORD* type, PBYTE* data, DWORD* size)
    {
        *type = 5;
        *data = reinterpret_cast<PBYTE>(const_cast<char*>(text.c_str()));
        *size = static_cast<DWORD>(text.size() + 1);
        return S_OK;
    }

    std::vector<const char*> keywordArray;
};

// A container whose IsUnidrv answer the test sets, so that table models can stand in the
// core's place under either core.
class CCoreChoiceContainer : public Zqpf::CDeviceModelContainer
{
public:
    explicit CCoreChoiceContainer(bool unidrv) : m_unidrv(unidrv) {}
    bool IsUnidrv() override { return m_unidrv; }
    // Puts `model` into the kind and hands back a pointer to it.
    template <typename Model> Model* Put(INT kind, std::unique_ptr<Model> model)
    {
        Model* raw = model.get();
        std::unique_ptr<Zqpf::CDeviceModel> base = std::move(model);
        return SetModel(kind, base) ? raw : nullptr;
    }

private:
    bool m_unidrv;
};

} // namespace plvtest
