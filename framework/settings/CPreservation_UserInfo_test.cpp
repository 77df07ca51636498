/*
 * Checks the lookup order of the external stores against a sample printer's real user and printer
 * data. The first test plants values in a chosen set of places, then loads one feature through the
 * full sequence of Initialize, AttachBuffer, Prepare and GetValue. The second saves through a
 * user-only store and calls ReadValue directly, so it sees what the medium gives without the
 * buffer in between. Both set the printer's description stamp to that of the description before
 * they initialize a store.
 */
#include "framework/settings/CPreservation_UserInfo.h"

#include "framework/description/CFeatureDataCache.h"
#include "framework/foundation/printer_data.h"
#include "framework/settings/testhelpers/descriptions.h"
#include "framework/settings/testhelpers/media_probe.h"
#include "framework/settings/testhelpers/sample_printer.h"
#include "framework/settings/user_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Zqpf::CPreservation;

// Builds a description with the single feature "MailNotify", whose default is "none". Seeing
// "none" in a result therefore means that no place in the chain gave a value.
std::string Description(const char* modelId, const char* type)
{
    return std::string("*ModelID: ") + modelId +
           "\n*Feature: MailNotify {\n  *OEMDataType: EXTERNAL\n  *Featuretype: " + type +
           "\n  *DataType: STR(8)\n  *InputType: Text\n  *DefaultOption: none\n}\n";
}

// On one model family "MailNotify" is also looked for under "NonDev", where that family's older
// drivers kept it: user's key before printer's data, "UserInfo" before "NonDev".
TEST(CPreservationUserInfoTest, MailNotifyOfOneModelFamilyIsAlsoReadWhereOlderDriversKeptIt)
{
    plvtest::CSamplePrinter printer;
    struct Row
    {
        const char* name;
        const char* modelId;
        int mode;
        std::vector<const char*>
            present; // of "uU" user UserInfo, "uN" user NonDev, "pU", "pN" printer's data
        const char* expected;
    };
    // 0x07C5 is 1989 and becomes 1984 once its low four bits are cleared, so it belongs to the
    // family, as 2000 does. 0x0C40 is 3136 and does not.
    const std::vector<Row> rows = {
        {"user: UserInfo first", "0x07C5", 1, {"uU", "uN", "pU", "pN"}, "uU"},
        {"user: then NonDev", "0x07C5", 1, {"uN", "pU", "pN"}, "uN"},
        {"user: then the printer's UserInfo", "0x07C5", 1, {"pU", "pN"}, "pU"},
        {"user: then the printer's NonDev", "0x07C5", 1, {"pN"}, "pN"},
        {"user: then the default", "0x07C5", 1, {}, "none"},
        {"printer: UserInfo first", "2000", 0, {"uU", "uN", "pU", "pN"}, "pU"},
        {"printer: then NonDev", "2000", 0, {"uU", "uN", "pN"}, "pN"},
        {"printer: never the user's key", "2000", 0, {"uU", "uN"}, "none"},
        {"another model: no NonDev", "0x0C40", 1, {"uN", "pN"}, "none"},
        {"another model: the usual chain", "0x0C40", 1, {"uN", "pU", "pN"}, "pU"},
    };
    // Each row raises the stamp before use, so the first one runs with 0x31. Every description
    // thus has a stamp of its own, and a layout stored for an earlier row is not taken for it.
    DWORD stamp = 0x30;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one printer, so values planted by an earlier row must go first or they
        // would win the lookup.
        for (const char16_t* subKey : {u"UserInfo", u"NonDev"}) {
            (void)Zqpf::DeletePrinterUserValue(printer.get(), subKey, u"MailNotify");
            (void)Zqpf::DeletePrinterDataValue(printer.get(), subKey, u"MailNotify");
        }
        // The place code is also the value stored there: "uN" puts the text "uN" under the user's
        // "NonDev". The text read back thus names the place that won.
        for (const std::string place : row.present) {
            const std::u16string subKey = place[1] == 'U' ? u"UserInfo" : u"NonDev";
            const std::u16string value = Zqpf::Utf8ToWString(place);
            if (place[0] == 'u')
                ASSERT_TRUE(Zqpf::SetPrinterUserString(printer.get(), subKey, u"MailNotify", value));
            else
                ASSERT_TRUE(Zqpf::SetPrinterDataString(printer.get(), subKey, u"MailNotify", value));
        }
        const auto d = plvtest::DescriptionFromText(Description(row.modelId, "DOC_PROPERTY"), ++stamp);
        ASSERT_TRUE(Zqpf::SetPrinterDataDword(printer.get(), u"", Zqpf::CFeatureDataCache::kIdValue, stamp));
        Zqpf::CPreservation_UserInfo_DocProp store;
        ASSERT_TRUE(store.Initialize(d.get(), printer.get(), "EXTERNAL", "DOC_PROPERTY", nullptr, true));
        std::vector<BYTE> buffer(store.GetRequiredSize());
        ASSERT_TRUE(store.AttachBuffer(buffer.data(), DWORD(buffer.size())));
        store.Prepare(printer.get(), row.mode, 0);
        const char* text = nullptr;
        ASSERT_EQ(store.GetValue(nullptr, "MailNotify", &text), S_OK);
        EXPECT_STREQ(text, row.expected);
        // Values in places the mode does not look at count as missing: with only "uU" and "uN"
        // present, mode 0 must report a default.
        EXPECT_EQ(store.GetLoadResult(), row.present.empty() || std::string(row.expected) == "none"
                                             ? CPreservation::kLoadUsedDefault
                                             : CPreservation::kLoadRead);
    }
}

// The user-only stores read only the user's key (and the defaults), and still write the
// printer's data in mode 0.
TEST(CPreservationUserInfoTest, UserOnlyStoresReadOnlyTheUsersKey)
{
    plvtest::CSamplePrinter printer;
    const auto d = plvtest::DescriptionFromText(Description("0x0C40", "PRINTER_PROPERTY"), 0x41);
    ASSERT_TRUE(Zqpf::SetPrinterDataDword(printer.get(), u"", Zqpf::CFeatureDataCache::kIdValue, 0x41));
    Zqpf::CPreservation_UserInfo_UserOnly store;
    ASSERT_TRUE(store.Initialize(d.get(), printer.get(), "EXTERNAL", "PRINTER_PROPERTY", nullptr, true));
    std::vector<BYTE> buffer(store.GetRequiredSize());
    ASSERT_TRUE(store.AttachBuffer(buffer.data(), DWORD(buffer.size())));
    // The text has seven characters and fits the STR(8) of the feature.
    ASSERT_EQ(store.SetValue(nullptr, "MailNotify", "printer"), S_OK);
    store.Save(printer.get(), CPreservation::kModePrinterData);
    EXPECT_EQ(plvtest::PrinterString(printer.get(), u"UserInfo", u"MailNotify"), "printer");
    std::string text;
    // The value was saved to this very place just before, so the failure comes from the mode and
    // not from a missing value.
    EXPECT_FALSE(store.ReadValue(CPreservation::kModePrinterData, "MailNotify", &text));
    EXPECT_TRUE(store.ReadValue(CPreservation::kModeUser, "MailNotify", &text));
    EXPECT_EQ(text, "printer") << "the user's key falls back to the printer's data";
    ASSERT_EQ(store.SetValue(nullptr, "MailNotify", "user"), S_OK);
    store.Save(printer.get(), CPreservation::kModeUser);
    EXPECT_EQ(plvtest::UserString(printer.get(), u"UserInfo", u"MailNotify"), "user");
    // The printer's data still holds "printer"; the user's own value now hides it.
    EXPECT_TRUE(store.ReadValue(CPreservation::kModeUser, "MailNotify", &text));
    EXPECT_EQ(text, "user");
}

} // namespace
