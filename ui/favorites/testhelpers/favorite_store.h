#pragma once
// The favourites tests' model and store: a table model with "FavoriteDefaultList" ("Standard",
// "Previous" and the preset "TwoUp"), the settings the favourites keep, the sample printer's
// store, and the store read back through the registry.

#include "ui/favorites/command/CUICmd_Favorite.h"

#include "ui/controls/testhelpers/table_settings.h"

#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/strings.h"
#include "framework/settings/user_registry.h"

#include "models/sample_model.h"

#include "platform/registry.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Zqpf {
namespace plvfavtest {

using CNames = std::vector<std::u16string>;

// A table whose byte-array feature answers its "DefaultOption" as bytes.
// With `strictOptions`, as the settings model, it refuses an option a feature with options lacks.
class CFavoritesTable : public plvtest::CControlsTable
{
public:
    std::map<std::string, std::vector<BYTE>> byteDefaults;
    bool strictOptions = false;
    // Sees every option set first; a test's may throw, as a failing model would.
    std::function<void(const std::string&, const std::string&)> beforeSet;
    HRESULT SetOptionString(const std::string& feature, const std::string& option) override
    {
        if (beforeSet) beforeSet(feature, option);
        const auto list = optionLists.find(feature);
        if (strictOptions && list != optionLists.end() && !list->second.empty() &&
            std::find(list->second.begin(), list->second.end(), option) == list->second.end())
            return E_INVALIDARG;
        return CControlsTable::SetOptionString(feature, option);
    }
    HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, PBYTE* data,
                                DWORD* size) override
    {
        const auto found = byteDefaults.find(feature ? feature : "");
        if (found == byteDefaults.end() || std::string(attribute) != "DefaultOption")
            return CControlsTable::GetFeatureAttribute(feature, attribute, type, data, size);
        if (type) *type = 3;
        *data = found->second.data();
        if (size) *size = static_cast<DWORD>(found->second.size());
        return S_OK;
    }
};
using CFavoritesModel = plvtest::CControlsModelOver<CFavoritesTable>;

// A setting the favourites keep: stored in the document, current option `current`.
inline void Kept(CFavoritesTable& t, const std::string& feature, const std::vector<std::string>& options,
          const std::string& defaultOption)
{
    t.Feature(feature, options);
    t.featureAttributes[{feature, "*OEMDataType:"}] = {"OEMDM"};
    t.featureAttributes[{feature, "DefaultOption"}] = {defaultOption};
    t.options[feature] = defaultOption;
}

// The favourites of a model: "FavoriteDefaultList" with "Standard", "Previous" and the preset
// "TwoUp" (2-up from A3 onto A4), the settings they hold, a secret and an invocation feature.
inline void FillFavoriteModel(CFavoritesTable& t)
{
    t.Feature("FavoriteDefaultList", {"Standard", "Previous", "TwoUp"});
    t.optionNames[{"FavoriteDefaultList", "Standard"}] = u"Standard";
    t.optionNames[{"FavoriteDefaultList", "Previous"}] = u"Last Used";
    t.optionNames[{"FavoriteDefaultList", "TwoUp"}] = u"Two Up";
    t.optionAttributes[{"FavoriteDefaultList", "Standard", "*Comment:"}] = {"The printer's defaults"};
    t.optionAttributes[{"FavoriteDefaultList", "Previous", "*Comment:"}] = {"The last settings applied"};
    t.optionAttributes[{"FavoriteDefaultList", "TwoUp", "*Comment:"}] = {"Two pages a sheet"};
    t.optionAttributes[{"FavoriteDefaultList", "TwoUp", "*MultipleUp:"}] = {"2Up"};
    t.optionAttributes[{"FavoriteDefaultList", "TwoUp", "*PaperSize:"}] = {"A3"};
    t.optionAttributes[{"FavoriteDefaultList", "TwoUp", "*OutputPaperSize:"}] = {"A4"};
    Kept(t, "PaperSize", {"A4", "A3", "Letter"}, "A4");
    t.AddPaper("A4", 21000, 29700);
    t.AddPaper("A3", 29700, 42000);
    t.optionLists["PaperSize"].resize(3);
    Kept(t, "OutputPaperSize", {"A4", "A3"}, "A4");
    Kept(t, "MultipleUp", {"None", "2Up", "4Up"}, "None");
    Kept(t, "SpecifyZoomValue", {}, "100");
    Kept(t, "Copies", {}, "1");
    t.options["SelectedFormType"] = "Standard";
    // A secret of the printer's data.
    t.options["JobOwnerNamePassword_Admin"] = "";
    t.featureAttributes[{"JobOwnerNamePassword_Admin", "*OEMDataType:"}] = {"PRINTERDATA"};
    t.featureAttributes[{"JobOwnerNamePassword_Admin", "*Security:"}] = {"Encrypt"};
    t.featureAttributes[{"JobOwnerNamePassword_Admin", "DefaultOption"}] = {""};
    // A button, no setting.
    t.options["PrintNow"] = "";
    t.featureAttributes[{"PrintNow", "*OEMDataType:"}] = {"OEMDM"};
    t.featureAttributes[{"PrintNow", "*InvocationFeature:"}] = {"True"};
}

// The store as the registry holds it: every child key of the favourites key with its REG_SZ
// values, read through the platform's own calls.
using CKeyValues = std::map<std::u16string, std::u16string>;
inline std::map<std::u16string, CKeyValues> ReadStore(const std::u16string& path)
{
    std::map<std::u16string, CKeyValues> store;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return store;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256] = {};
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        const std::u16string child(name, length);
        HKEY favorite = nullptr;
        CKeyValues& values = store[child];
        if (RegOpenKeyExW(key, child.c_str(), 0, KEY_READ, &favorite) != ERROR_SUCCESS) continue;
        for (DWORD j = 0;; ++j) {
            WCHAR valueName[300] = {};
            DWORD nameLength = 300, type = 0, size = 0;
            if (RegEnumValueW(favorite, j, valueName, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
                break;
            std::u16string text(size / 2 + 1, u'\0');
            DWORD bytes = size + 2;
            if (RegQueryValueExW(favorite, valueName, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) ==
                ERROR_SUCCESS) {
                text.resize(std::char_traits<char16_t>::length(text.c_str()));
                values[std::u16string(valueName, nameLength)] = type == REG_SZ ? text : u"<type " + Utf8ToWString(std::to_string(type)) + u">";
            }
        }
        RegCloseKey(favorite);
    }
    RegCloseKey(key);
    return store;
}

inline std::u16string Mark(const std::u16string& path)
{
    std::u16string mark;
    if (!CCurrentUserRegAccess(path).GetString(u"DriverVersion", mark)) return u"<none>";
    return mark;
}

// The names of the store in "Order" order, with their orders checked to be 0..N-1 once.
inline ::testing::AssertionResult OrdersWhole(const std::u16string& path)
{
    const auto store = ReadStore(path);
    std::vector<int> seen;
    size_t favorites = 0;
    for (const auto& [key, values] : store) {
        const std::u16string name = HexToWString(key);
        if (name.empty() || WStringToHex(name) != key) continue;
        ++favorites;
        const auto order = values.find(u"Order");
        if (order == values.end()) return ::testing::AssertionFailure() << "no order: " << WStringToUtf8(name);
        seen.push_back(std::stoi(WStringToUtf8(order->second)));
    }
    std::sort(seen.begin(), seen.end());
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i] != static_cast<int>(i)) return ::testing::AssertionFailure() << "orders are not 0..N-1";
    return favorites == seen.size() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
}

// The sample printer with its store and a favourites model over it.
class CFavoriteStoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(plvmodels::InstallSampleModel(), ERROR_SUCCESS);
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all));
        m_path = GetFavoriteKeyPath(m_printer);
        ASSERT_FALSE(m_path.empty());
        Use(m_model);
    }
    void TearDown() override
    {
        if (m_printer) ClosePrinter(m_printer);
        m_printer = nullptr;
    }
    void Use(CFavoritesModel& model)
    {
        FillFavoriteModel(model.table);
        model.table.printer = m_printer;
        model.Rules("");
    }
    std::u16string Key(const std::u16string& name) const { return m_path + u"\\" + WStringToHex(name); }
    CNames List()
    {
        CUICmd_Favorite command(&m_model.data);
        CNames names;
        command.GetFavoriteList(names);
        return names;
    }
    // A user favourite as the save sequence makes it.
    void Save(CUICmd_Favorite& command, const std::u16string& name, const std::u16string& comment)
    {
        if (command.IsFavoriteExist(name))
            ASSERT_TRUE(command.ClearFavoriteSettings(name));
        else
            ASSERT_TRUE(command.AddFavorite(name));
        ASSERT_TRUE(command.WriteComment(name, comment));
        for (const std::string& feature : command.GetFeatureList()) {
            std::u16string value;
            if (FAILED(m_model.data.GetOptionW(feature, value))) value.clear();
            ASSERT_TRUE(command.WriteFavoriteValue(name, feature, value)) << feature;
        }
    }

    HANDLE m_printer = nullptr;
    std::u16string m_path;
    CFavoritesModel m_model;
};

} // namespace plvfavtest
} // namespace Zqpf
