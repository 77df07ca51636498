/*
 * Stands in for the settings model with public maps that a test fills directly or through the
 * helper methods, and that the overridden reads look up by exact key. Texts and bytes of option
 * attributes sit in separate tables, so the way a value is stored decides which read finds it.
 * Reads that return a list append to the caller's container, while the byte read and the devmode
 * read lend pointers into the maps. SetOptionString is the one override that changes a table, and
 * later reads of the current option see its value.
 */
#pragma once
// Test support: a settings model made of tables, as the capability answers and the form
// manager read it. Anything not in a table fails to read, as a model that lacks it would.

#include "framework/model/testing/CDeviceModelMgrStub.h"

#include "platform/errors.h"
#include "platform/utf.h"

#include <cstring>
#include <list>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace Zqpf {

// No read falls back from one table to another: an attribute put in `attributeBytes` is invisible
// to GetOptionAttributeString, and one put in `attributeTexts` is invisible to GetOptionAttribute.
class CCapsTableModel : public CDeviceModelMgrStub
{
public:
    using CKey = std::tuple<std::string, std::string, std::string>; // feature, option, attribute

    std::map<std::string, std::string> options;                              // current options
    // The selection is part of the key, so a list stored for one selection does not answer for
    // another; each needs its own SetList.
    std::map<std::pair<std::string, DWORD>, std::vector<std::string>> lists; // by feature, selection
    std::map<CKey, std::list<std::string>> attributeTexts;
    std::map<CKey, std::vector<BYTE>> attributeBytes;
    std::map<std::pair<std::string, std::string>, std::list<std::string>> featureAttributes;
    std::map<std::pair<std::string, std::string>, std::u16string> displayNames;
    std::map<std::string, std::string> globals;
    // These three pointers are borrowed: they are handed out as they stand, null until a test sets
    // them, and not released here.
    HANDLE printer = nullptr;
    CDeviceDescription_PlugIn* description = nullptr;
    DEVMODEW* publicData = nullptr;
    std::vector<std::pair<std::string, std::string>> sets; // SetOptionString calls, in order

    // Helpers that fill the tables.
    void SetList(const std::string& feature, DWORD selection, std::vector<std::string> names)
    {
        lists[{feature, selection}] = std::move(names);
    }
    // Packs two 4-byte integers into 8 bytes, width at offset 0 and length at offset 4. A paper of
    // 210000 by 297000 is then read back through GetOptionAttribute with size 8.
    void SetDimension(const std::string& option, INT32 width, INT32 length)
    {
        std::vector<BYTE> bytes(8);
        std::memcpy(bytes.data(), &width, 4);
        std::memcpy(bytes.data() + 4, &length, 4);
        attributeBytes[{"PaperSize", option, "PaperDimension"}] = bytes;
    }
    void SetDword(const std::string& feature, const std::string& option, const std::string& attribute,
                  INT32 v)
    {
        std::vector<BYTE> bytes(4);
        std::memcpy(bytes.data(), &v, 4);
        attributeBytes[{feature, option, attribute}] = bytes;
    }
    void SetWide(const std::string& feature, const std::string& option, const std::string& attribute,
                 const std::u16string& text)
    {
        // The extra zeroed unit ends the text, so "A4" takes (2 + 1) * 2 = 6 bytes, of which only
        // the first 4 are copied over.
        std::vector<BYTE> bytes((text.size() + 1) * 2, 0);
        std::memcpy(bytes.data(), text.data(), text.size() * 2);
        attributeBytes[{feature, option, attribute}] = bytes;
    }
    // A "PaperSize" option as the paper-size feature answers it.
    void AddPaper(const std::string& option, INT32 formId, const std::u16string& formName,
                  const std::u16string& display, INT32 width, INT32 length, INT32 formType = 0)
    {
        // The form id goes in as text, while the name, dimension and type below go in as bytes.
        // The paper is not added to `lists`, so a test that enumerates papers must also call
        // SetList.
        attributeTexts[{"PaperSize", option, "FormID"}] = {std::to_string(formId)};
        SetWide("PaperSize", option, "FormName", formName);
        SetDimension(option, width, length);
        SetDword("PaperSize", option, "FormType", formType);
        displayNames[{"PaperSize", option}] = display;
    }

    HRESULT GetOptionString(const std::string& keyword, std::string& option) override
    {
        const auto it = options.find(keyword);
        if (it == options.end()) {
            // A failed read empties the caller's text, unlike GetOptionW, which leaves it as it
            // was.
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
        option = PlvUtf8ToUtf16(it->second);
        return S_OK;
    }
    HRESULT GetOptionFromDevmode(DEVMODEW* devmode, DWORD, const char* keyword, const char** option) override
    {
        // Only the current settings are modelled, so a call that passes a devmode fails. The text
        // lent on success belongs to `options` and holds until that entry is changed or removed.
        if (devmode || !keyword || !option) return E_FAIL;
        const auto it = options.find(keyword);
        if (it == options.end()) return E_FAIL;
        *option = it->second.c_str();
        return S_OK;
    }
    HRESULT SetOptionString(const std::string& keyword, const std::string& option) override
    {
        // The call is recorded even when the value equals the current one, so `sets` can hold
        // repeats. The option is not checked against `lists`, and a feature not yet in `options`
        // is added.
        sets.emplace_back(keyword, option);
        options[keyword] = option;
        return S_OK;
    }
    HRESULT GetOptionNames(const std::string& keyword, std::vector<std::string>& out,
                           DWORD selection) override
    {
        const auto it = lists.find({keyword, selection});
        if (it == lists.end()) return E_FAIL;
        // Names go after whatever the caller already holds. An entry with an empty list answers
        // S_OK and adds nothing, which differs from the failure for a missing entry.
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
    HRESULT GetFeatureAttributeString(const std::string& keyword, const std::string& attribute,
                                      std::list<std::string>& values) override
    {
        const auto it = featureAttributes.find({keyword, attribute});
        if (it == featureAttributes.end()) return E_FAIL;
        values.insert(values.end(), it->second.begin(), it->second.end());
        return S_OK;
    }
    HRESULT GetOptionAttributeString(const std::string& keyword, const std::string& option,
                                     const std::string& attribute, std::list<std::string>& values) override
    {
        const auto it = attributeTexts.find({keyword, option, attribute});
        if (it == attributeTexts.end()) return E_FAIL;
        values.insert(values.end(), it->second.begin(), it->second.end());
        return S_OK;
    }
    HRESULT GetOptionAttribute(const char* keyword, const char* option, const char* attribute, DWORD* type,
                               PBYTE* data, DWORD* size) override
    {
        // The data pointer refers to the stored vector, not a copy, so it must not be freed and
        // stops being valid once that entry is replaced by another Set call.
        const auto it = attributeBytes.find({keyword, option, attribute});
        if (it == attributeBytes.end()) return E_FAIL;
        *type = 7;
        *data = it->second.data();
        *size = static_cast<DWORD>(it->second.size());
        return S_OK;
    }
    bool GetOptionDisplayNameW(const std::string& keyword, const std::string& option,
                               std::u16string& name) override
    {
        const auto it = displayNames.find({keyword, option});
        if (it == displayNames.end()) return false;
        name = it->second;
        return true;
    }
    HANDLE GetContext() override { return printer; }
    CDeviceDescription_PlugIn* GetPlugInDescription() override { return description; }
    DEVMODEW* GetPublicData() override { return publicData; }
};

} // namespace Zqpf
