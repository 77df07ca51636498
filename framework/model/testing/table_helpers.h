#pragma once
// Test support: the print core's helpers answering from a table, so that a test can give a
// device model manager a GPD or PPD of exactly the features it needs.
//
// A helper holds features in the core's order, each with its options, its current option and,
// for the PostScript helper, its attributes and its options' attributes (texts, or typed bytes
// such as a rectangle). SetOptions sets the pairs when each names a known feature and one of
// its options (E_INVALIDARG otherwise, nothing set), or answers `refusal` while it is set; GetOption reads
// the current option whatever DEVMODE is given. Every call is recorded in `calls`. The helpers live on the
// test's stack: AddRef and Release count nothing.

#include "platform/errors.h"
#include "platform/msxml.h"
#include "platform/printcore.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace plvtest {

template <typename Interface> class CTableHelper : public Interface
{
public:
    struct CFeatureRow
    {
        std::vector<std::string> options;
        std::string current;
        std::map<std::string, std::string> attributes;
        std::vector<LPCSTR> optionArray;
    };

    CFeatureRow& Add(const std::string& feature, std::vector<std::string> options, std::string current = {})
    {
        CFeatureRow& row = features[feature];
        row.options = std::move(options);
        row.current = current.empty() && !row.options.empty() ? row.options.front() : current;
        order.push_back(feature);
        return row;
    }

    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object) *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT GetOption(const DEVMODEW*, DWORD, LPCSTR feature, LPCSTR* option) override
    {
        calls.push_back(std::string("GetOption ") + feature);
        const auto found = features.find(feature);
        if (found == features.end()) return E_FAIL;
        *option = found->second.current.c_str();
        return S_OK;
    }
    HRESULT SetOptions(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                       DWORD* result) override
    {
        for (DWORD i = 0; i < count; ++i)
            calls.push_back(std::string("SetOptions ") + pairs[i].pszFeature + "=" + pairs[i].pszOption);
        if (refusal != S_OK) return refusal;
        // Every pair must name a known feature and one of its options; else nothing changes.
        for (DWORD i = 0; i < count; ++i) {
            const auto found = features.find(pairs[i].pszFeature);
            if (found == features.end()) return E_INVALIDARG;
            const std::vector<std::string>& options = found->second.options;
            if (std::find(options.begin(), options.end(), pairs[i].pszOption) == options.end())
                return E_INVALIDARG;
        }
        for (DWORD i = 0; i < count; ++i) features[pairs[i].pszFeature].current = pairs[i].pszOption;
        if (written) *written = count;
        if (result) *result = SETOPTIONS_RESULT_NO_CONFLICT;
        return S_OK;
    }
    HRESULT EnumFeatures(LPCSTR** list, DWORD* count) override
    {
        keywordArray.clear();
        for (const std::string& feature : order) keywordArray.push_back(feature.c_str());
        const DWORD n = static_cast<DWORD>(keywordArray.size());
        keywordArray.push_back(nullptr);
        *list = keywordArray.data();
        *count = n;
        return S_OK;
    }
    HRESULT EnumOptions(LPCSTR feature, LPCSTR** list, DWORD* count) override
    {
        const auto found = features.find(feature);
        if (found == features.end()) return E_FAIL;
        CFeatureRow& row = found->second;
        row.optionArray.clear();
        for (const std::string& option : row.options) row.optionArray.push_back(option.c_str());
        const DWORD n = static_cast<DWORD>(row.optionArray.size());
        row.optionArray.push_back(nullptr);
        *list = row.optionArray.data();
        *count = n;
        return S_OK;
    }
    HRESULT GetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR* deviceFont) override
    {
        const auto found = fonts.find(trueTypeFont);
        if (found == fonts.end()) return E_FAIL;
        *deviceFont = found->second.c_str();
        return S_OK;
    }
    HRESULT SetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR deviceFont) override
    {
        fonts[trueTypeFont] = deviceFont ? deviceFont : u"";
        return S_OK;
    }
    // The platform's XML objects, as the core makes them.
    HRESULT CreateInstanceOfMSXMLObject(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** object) override
    {
        return MsxmlCreateInstance(clsid, outer, iid, object);
    }

    std::map<std::string, CFeatureRow> features;
    std::vector<std::string> order;
    std::map<std::u16string, std::u16string> fonts;
    std::vector<std::string> calls;
    HRESULT refusal = S_OK;

private:
    std::vector<LPCSTR> keywordArray;
};

using CTableHelperUni = CTableHelper<IPrintCoreHelperUni>;

class CTableHelperPS : public CTableHelper<IPrintCoreHelperPS>
{
public:
    struct CTyped
    {
        DWORD type;
        std::vector<BYTE> bytes;
    };

    HRESULT GetBaseAttribute(LPCSTR attribute, DWORD* type, PBYTE* data, DWORD* size) override
    {
        const auto found = globals.find(attribute);
        if (found == globals.end()) return E_FAIL;
        return Text(found->second, type, data, size);
    }
    HRESULT GetFeatureAttribute(LPCSTR feature, LPCSTR attribute, DWORD* type, PBYTE* data,
                                DWORD* size) override
    {
        calls.push_back(std::string("GetFeatureAttribute ") + feature + " " + attribute);
        const auto found = features.find(feature);
        if (found == features.end()) return E_FAIL;
        const auto value = found->second.attributes.find(attribute);
        if (value == found->second.attributes.end()) return E_FAIL;
        return Text(value->second, type, data, size);
    }
    HRESULT GetOptionAttribute(LPCSTR feature, LPCSTR option, LPCSTR attribute, DWORD* type, PBYTE* data,
                               DWORD* size) override
    {
        calls.push_back(std::string("GetOptionAttribute ") + feature + " " + option + " " + attribute);
        auto found = optionAttributes.find({feature, option, attribute});
        if (found == optionAttributes.end()) return E_FAIL;
        *type = found->second.type;
        *data = found->second.bytes.data();
        *size = static_cast<DWORD>(found->second.bytes.size());
        return S_OK;
    }

    // An option attribute as a narrow text.
    void SetOptionText(const std::string& feature, const std::string& option, const std::string& attribute,
                       const std::string& text)
    {
        CTyped& typed = optionAttributes[{feature, option, attribute}];
        typed.type = kADT_ASCII;
        typed.bytes.assign(text.begin(), text.end());
        typed.bytes.push_back(0);
    }

    // An option attribute as a wide text with its terminator.
    void SetOptionWide(const std::string& feature, const std::string& option, const std::string& attribute,
                       const std::u16string& text)
    {
        CTyped& typed = optionAttributes[{feature, option, attribute}];
        typed.type = kADT_UNICODE;
        typed.bytes.assign(reinterpret_cast<const BYTE*>(text.c_str()),
                           reinterpret_cast<const BYTE*>(text.c_str()) +
                               (text.size() + 1) * sizeof(char16_t));
    }

    std::map<std::string, std::string> globals;
    std::map<std::tuple<std::string, std::string, std::string>, CTyped> optionAttributes;

private:
    static HRESULT Text(const std::string& text, DWORD* type, PBYTE* data, DWORD* size)
    {
        *type = kADT_ASCII;
        *data = reinterpret_cast<PBYTE>(const_cast<char*>(text.c_str()));
        *size = static_cast<DWORD>(text.size() + 1);
        return S_OK;
    }
};

} // namespace plvtest
