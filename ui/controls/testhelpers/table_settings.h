#pragma once
// Test support for the controls: a small settings model made of tables, with the constraint rules
// of a description text, its constraint handler and the data-manager facade over both, as a
// sheet's controls reach them.
//
// The table answers display names, current options (as text, wide text and integers), option
// lists, attributes, the "NeedOptionUpdate" flag of a feature and the administrator's
// customisation (Lock); writes are recorded in order.

#include "framework/constraints/CCstHandler.h"
#include "framework/constraints/testhelpers/table_manager.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/foundation/strings.h"
#include "framework/model/layout/CLayoutHandler.h"
#include "framework/model/manager/CDataMgr.h"

#include "platform/module.h"
#include "platform/resources.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plvtest {

class CControlsTable : public CTableManager
{
public:
    std::map<std::string, std::u16string> featureNames;
    std::map<std::pair<std::string, std::string>, std::u16string> optionNames;
    std::map<std::string, BYTE> needOptionUpdate;
    std::vector<std::pair<std::string, std::string>> writes;
    bool customized = false;
    // The printer the settings belong to (null: none).
    HANDLE printer = nullptr;
    HANDLE GetContext() override { return printer; }
    // Binary values ("SpecialPagesSummary").
    std::map<std::string, std::vector<BYTE>> featureData;

    bool GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) override
    {
        const auto found = featureNames.find(feature);
        if (found == featureNames.end()) return false;
        name = found->second;
        return true;
    }
    bool GetOptionDisplayNameW(const std::string& feature, const std::string& option, std::u16string& name) override
    {
        const auto found = optionNames.find({feature, option});
        if (found == optionNames.end()) return false;
        name = found->second;
        return true;
    }
    HRESULT SetOptionString(const std::string& feature, const std::string& option) override
    {
        writes.emplace_back(feature, option);
        return CTableManager::SetOptionString(feature, option);
    }
    HRESULT SetOptionW(const std::string& feature, const std::u16string& option) override
    {
        return SetOptionString(feature, Zqpf::WStringToUtf8(option));
    }
    HRESULT GetOptionInt(const std::string& feature, INT& value) override
    {
        const auto found = options.find(feature);
        if (found == options.end() || !Zqpf::StrToInt(found->second.c_str(), &value)) return E_FAIL;
        return S_OK;
    }
    HRESULT SetOptionInt(const std::string& feature, INT value) override
    {
        return SetOptionString(feature, std::to_string(value));
    }
    HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, PBYTE* data,
                                DWORD* size) override
    {
        const auto found = needOptionUpdate.find(feature ? feature : "");
        if (found == needOptionUpdate.end() || std::string(attribute) != "NeedOptionUpdate" || !data) return E_FAIL;
        if (type) *type = 1;
        *data = &found->second;
        if (size) *size = 1;
        return S_OK;
    }
    bool IsCustomizeLoaded() override { return customized; }
    // As the settings model reads a binary value: at most the caller's room, its size written.
    HRESULT GetFeatureData(const std::string& feature, PVOID buffer, DWORD* size) override
    {
        const auto found = featureData.find(feature);
        if (found == featureData.end() || !size) return E_FAIL;
        const DWORD length = static_cast<DWORD>(found->second.size());
        if (buffer && *size < length) return E_FAIL;
        if (buffer && length) std::memcpy(buffer, found->second.data(), length);
        *size = length;
        return S_OK;
    }
    HRESULT SetFeatureData(const std::string& feature, const void* data, DWORD size) override
    {
        const BYTE* bytes = static_cast<const BYTE*>(data);
        featureData[feature].assign(bytes, bytes + size);
        writes.emplace_back(feature, "<data>");
        return S_OK;
    }
    // As the settings model takes and restores its snapshot: every readable option, and back
    // directly where it differs.
    std::unique_ptr<Zqpf::CSettingsSnapshot> CreateSettingsSnapshot() override
    {
        return std::make_unique<Zqpf::CSettingsSnapshot>(options.begin(), options.end());
    }
    void RestoreSettingsSnapshot(const Zqpf::CSettingsSnapshot& snapshot) override
    {
        for (const auto& [feature, option] : snapshot) {
            const auto found = options.find(feature);
            if (found == options.end() || found->second != option) SetOptionString(feature, option);
        }
    }
    HRESULT GetFeatureNames(std::vector<std::string>& names) override
    {
        const char** keywords = nullptr;
        DWORD count = 0;
        if (FAILED(EnumFeatures(&keywords, &count))) return E_FAIL;
        names.insert(names.end(), keywords, keywords + count);
        return S_OK;
    }

    // The administrator fixes `feature` to `option`.
    void Lock(const std::string& feature, const std::string& option)
    {
        customized = true;
        featureAttributes[{feature, "*CustomizeFlag:"}] = {"NotChange"};
        featureAttributes[{feature, "DefaultOption"}] = {option};
    }
    // A feature with options named "<feature> <option>" and the first one current.
    void Feature(const std::string& feature, const std::vector<std::string>& list)
    {
        optionLists[feature] = list;
        options[feature] = list.empty() ? std::string() : list.front();
        featureNames[feature] = Zqpf::Utf8ToWString(feature);
        for (const std::string& option : list) optionNames[{feature, option}] = Zqpf::Utf8ToWString(feature + " " + option);
    }
};

// "*ConstraintsArray: <name>" with its rules.
inline std::string RuleSet(const std::string& name, const std::vector<std::string>& rules)
{
    std::string text = "*ConstraintsArray: " + name + "\n{\n";
    for (const std::string& rule : rules) text += "    *Constraint: " + rule + "\n";
    return text + "}\n";
}

// The facade with the plug-in's strings and the layout's library names of a table.
class CControlsDataMgr : public Zqpf::CDataMgr
{
public:
    std::map<UINT, std::u16string> strings;
    std::map<std::string, std::u16string> libraries; // "String", "Layout"

    bool GetPlugInString(UINT id, std::u16string& text) override
    {
        const auto found = strings.find(id);
        if (found == strings.end()) return false;
        text = found->second;
        return true;
    }
    // Every resource lies in the test program itself: the strings of its test resource script.
    bool LoadString(const std::u16string&, UINT id, std::u16string& text) override
    {
        WCHAR buffer[1024] = {};
        const int length = LoadStringW(GetModuleHandleW(nullptr), id, buffer, 1024);
        if (length <= 0) return false;
        text.assign(buffer, static_cast<size_t>(length));
        return true;
    }
    HMODULE FindResourceModule(const std::u16string&, WORD, LPCWSTR) override { return GetModuleHandleW(nullptr); }
    bool GetDefaultResourceDLL(const std::string& kind, std::u16string& names) override
    {
        const auto found = libraries.find(kind);
        if (found == libraries.end()) return false;
        names = found->second;
        return true;
    }
};

// The settings model over a table: CControlsTable, or a test's own table derived from it.
template <typename Table> class CControlsModelOver
{
public:
    Table table;
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> description;
    std::unique_ptr<Zqpf::CCstHandler> handler;
    std::unique_ptr<Zqpf::CLayoutHandler> layout;
    CControlsDataMgr data;

    // The rules and the layout of a description text, read as the file `path`, take effect with
    // Rules, after the tables are filled.
    void Rules(const std::string& text, const std::u16string& path = u"C:\\m\\controls.dxd")
    {
        description = DescriptionFromText(text, path);
        Use(description.get());
    }
    // The same over one description per text for the whole process, which the manager also
    // answers as its plug-in description: what the process keeps per description (the defaults
    // commands' tab names) then stays true to its text in every test.
    void SharedRules(const std::string& text)
    {
        static std::map<std::string, std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin>> shared;
        std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin>& kept = shared[text];
        if (!kept) kept = DescriptionFromText(text, u"C:\\m\\controls.dxd");
        table.description = kept.get();
        Use(kept.get());
    }
    void Use(Zqpf::CDeviceDescription_PlugIn_bin* rules)
    {
        handler = Zqpf::CCstHandler::CreateInstance(rules, &table);
        layout = std::make_unique<Zqpf::CLayoutHandler>();
        layout->Initialize(rules, &table);
        data.SetDeviceModelMgr(&table);
        data.SetCstHandler(handler.get());
        data.SetLayoutHandler(layout.get());
        handler->RefreshFeatureConstraints();
    }
    // The rules evaluated again over the current settings.
    void Refresh() { handler->RefreshFeatureConstraints(); }
};

using CControlsModel = CControlsModelOver<CControlsTable>;

} // namespace plvtest
