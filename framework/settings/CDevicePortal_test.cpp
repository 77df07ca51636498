/*
 * Checks how account settings pass between named features and the two printer data values
 * OEMJobAccountMode and OEMJobAccountInfo. The portal tests set features, save them and read the
 * raw values, or write raw values and load them into a new portal. The store tests take the same
 * path from above: one settings store saves, the raw values are inspected, and another store reads
 * them back. Steps within a test share the sample printer's data, so their order matters.
 */
#include "framework/settings/CDevicePortal.h"

#include "framework/description/CFeatureDataCache.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/scramble.h"
#include "framework/foundation/strings.h"
#include "framework/settings/CPreservation_PrinterData_PS.h"
#include "framework/settings/testhelpers/descriptions.h"
#include "framework/settings/testhelpers/media_probe.h"
#include "framework/settings/testhelpers/sample_printer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Zqpf::CDevicePortal;
using Zqpf::CPreservation;

// Returns the stored lines in their stored order. EXPECT is used because ASSERT needs a function
// that returns void, so the test goes on after a failed read; tests that index the result check
// its size first.
std::vector<std::u16string> AccountInfo(HANDLE printer)
{
    std::vector<std::u16string> lines;
    EXPECT_TRUE(Zqpf::GetPrinterDataMultiSz(printer, u"", u"OEMJobAccountInfo", lines));
    return lines;
}

// Loads the printer's values into a new portal and collects the features it can give. A feature
// for which Get returns false is left out of the map, so comparing whole maps also proves which
// features have no value, and keeps an empty value distinct from none.
std::map<std::u16string, std::u16string> Loaded(HANDLE printer)
{
    CDevicePortal portal;
    EXPECT_TRUE(portal.Load(printer));
    std::map<std::u16string, std::u16string> values;
    for (const char16_t* key :
         {u"AccountMode", u"SpecifyJobOwnerName_Admin", u"AccountPopup_Admin",
          u"DisplayPreviousAccountSettings_Admin", u"HideJobOwnerName_Admin", u"HideAccountID_Admin",
          u"JobOwnerName_Admin", u"AccountID_Admin", u"JobOwnerNamePassword_Admin", u"BillingID_Admin",
          u"BillingIDPassword_Admin"}) {
        std::u16string value;
        if (portal.Get(key, &value)) values[key] = value;
    }
    return values;
}

TEST(CDevicePortalTest, AccountSettingsArePackedIntoTheTwoPrinterDataValues)
{
    plvtest::CSamplePrinter printer;
    CDevicePortal portal;
    EXPECT_TRUE(portal.Set(u"AccountMode", u"Administrator"));
    EXPECT_TRUE(portal.Set(u"AccountPopup_Admin", u"On"));
    EXPECT_TRUE(portal.Set(u"HideAccountID_Admin", u"True"));
    EXPECT_TRUE(portal.Set(u"SpecifyJobOwnerName_Admin", u"LoginName"));
    EXPECT_TRUE(portal.Set(u"HideJobOwnerName_Admin", u"true")) << "stored, but not the on value";
    // The value holds '=' itself, so the line AccountId=A=1=2 must be split at its first '=' when
    // it is read back.
    EXPECT_TRUE(portal.Set(u"AccountID_Admin", u"A=1=2"));
    // An empty value still counts as set and gives the line ChargeUserId= below, while
    // JobOwnerName_Admin, not set here, gives no line.
    EXPECT_TRUE(portal.Set(u"BillingID_Admin", u""));
    EXPECT_FALSE(portal.Set(u"SleepModeTimer", u"5")) << "no account key";
    EXPECT_FALSE(portal.Set(u"accountmode", u"User")) << "exact names only";
    ASSERT_TRUE(portal.Save(printer.get()));

    DWORD mode = 7;
    ASSERT_TRUE(Zqpf::GetPrinterDataDword(printer.get(), u"", u"OEMJobAccountMode", mode));
    EXPECT_EQ(mode, 0u);
    // Flags=18 is 2 for AccountPopup_Admin On plus 16 for HideAccountID_Admin True. LoginName adds
    // nothing, and neither does HideJobOwnerName_Admin with its lower-case true.
    EXPECT_EQ(AccountInfo(printer.get()),
              (std::vector<std::u16string>{u"Flags=18", u"AccountId=A=1=2", u"ChargeUserId="}))
        << "the flags word, then the value features that have a value, in table order";

    const std::map<std::u16string, std::u16string> loaded = Loaded(printer.get());
    // A load gives the flag features a value even where none was set:
    // DisplayPreviousAccountSettings_Admin comes back as False because its bit is clear. The
    // lower-case true also becomes False, as the flags word keeps a bit and not the text.
    const std::map<std::u16string, std::u16string> expected = {
        {u"AccountMode", u"Administrator"},    {u"SpecifyJobOwnerName_Admin", u"LoginName"},
        {u"AccountPopup_Admin", u"On"},        {u"DisplayPreviousAccountSettings_Admin", u"False"},
        {u"HideJobOwnerName_Admin", u"False"}, {u"HideAccountID_Admin", u"True"},
        {u"AccountID_Admin", u"A=1=2"},        {u"BillingID_Admin", u""},
    };
    EXPECT_EQ(loaded, expected);

    // A save replaces the whole list: this portal holds nothing but the mode, so the AccountId and
    // ChargeUserId lines of the first save must be gone.
    CDevicePortal user;
    ASSERT_TRUE(user.Set(u"AccountMode", u"User"));
    ASSERT_TRUE(user.Save(printer.get()));
    ASSERT_TRUE(Zqpf::GetPrinterDataDword(printer.get(), u"", u"OEMJobAccountMode", mode));
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(AccountInfo(printer.get()), std::vector<std::u16string>{u"Flags=0"});
}

TEST(CDevicePortalTest, StoredLinesAreUnpackedByTheirNamesAndFlags)
{
    plvtest::CSamplePrinter printer;
    struct Row
    {
        const char* name;
        DWORD mode;
        std::vector<std::u16string> lines;
        std::map<std::u16string, std::u16string> expected;
    };
    // The bits can be read off the rows: 5 is 1 for EnterName plus 4 for
    // DisplayPreviousAccountSettings_Admin, and 17 is 1 plus 16 for HideAccountID_Admin. Mode 1
    // gives User, while 0 and also 2 give Administrator. In the second row the later UserId line
    // wins, and AccountId without '=' gives no value. Flags=x counts as 0 and still sets the flag
    // features, unlike a list with no Flags line.
    const std::vector<Row> rows = {
        {"flags 5",
         1,
         {u"Flags=5"},
         {{u"AccountMode", u"User"},
          {u"SpecifyJobOwnerName_Admin", u"EnterName"},
          {u"AccountPopup_Admin", u"Off"},
          {u"DisplayPreviousAccountSettings_Admin", u"True"},
          {u"HideJobOwnerName_Admin", u"False"},
          {u"HideAccountID_Admin", u"False"}}},
        {"values, unknown names and lines without '='",
         2,
         {u"UserId=jo", u"Colour=blue", u"no equals", u"ChargePassword=x=y", u"AccountId", u"UserId=second"},
         {{u"AccountMode", u"Administrator"},
          {u"JobOwnerName_Admin", u"second"},
          {u"BillingIDPassword_Admin", u"x=y"}}},
        {"flags read from their leading digits",
         0,
         {u"Flags=17abc"},
         {{u"AccountMode", u"Administrator"},
          {u"SpecifyJobOwnerName_Admin", u"EnterName"},
          {u"AccountPopup_Admin", u"Off"},
          {u"DisplayPreviousAccountSettings_Admin", u"False"},
          {u"HideJobOwnerName_Admin", u"False"},
          {u"HideAccountID_Admin", u"True"}}},
        {"flags without digits",
         0,
         {u"Flags=x"},
         {{u"AccountMode", u"Administrator"},
          {u"SpecifyJobOwnerName_Admin", u"LoginName"},
          {u"AccountPopup_Admin", u"Off"},
          {u"DisplayPreviousAccountSettings_Admin", u"False"},
          {u"HideJobOwnerName_Admin", u"False"},
          {u"HideAccountID_Admin", u"False"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both values are overwritten for each row, so one printer can serve them all without
        // leftovers.
        ASSERT_TRUE(Zqpf::SetPrinterDataDword(printer.get(), u"", u"OEMJobAccountMode", row.mode));
        ASSERT_TRUE(Zqpf::SetPrinterDataMultiSz(printer.get(), u"", u"OEMJobAccountInfo", row.lines));
        EXPECT_EQ(Loaded(printer.get()), row.expected);
    }

    // Without a "Flags" line the flag features keep what they had.
    CDevicePortal portal;
    ASSERT_TRUE(portal.Set(u"AccountPopup_Admin", u"On"));
    ASSERT_TRUE(Zqpf::SetPrinterDataMultiSz(printer.get(), u"", u"OEMJobAccountInfo", {u"UserId=jo"}));
    ASSERT_TRUE(portal.Load(printer.get()));
    std::u16string value;
    ASSERT_TRUE(portal.Get(u"AccountPopup_Admin", &value));
    EXPECT_EQ(value, u"On");
}

// A user without the right to change the printer writes neither value: both stay as they were.
TEST(CDevicePortalTest, AFailedModeWriteLeavesBothValues)
{
    plvtest::CSamplePrinter admin;
    ASSERT_TRUE(Zqpf::SetPrinterDataDword(admin.get(), u"", u"OEMJobAccountMode", 1));
    ASSERT_TRUE(
        Zqpf::SetPrinterDataMultiSz(admin.get(), u"", u"OEMJobAccountInfo", {u"Flags=3", u"UserId=jo"}));
    plvtest::CSamplePrinter user(false);
    CDevicePortal portal;
    ASSERT_TRUE(portal.Set(u"AccountMode", u"Administrator"));
    ASSERT_TRUE(portal.Set(u"JobOwnerName_Admin", u"mallory"));
    // The checks after this read through the admin handle: the mode stays 1 instead of becoming 0
    // for Administrator, and the list keeps its old UserId, so a failed mode write must also keep
    // the list from being written.
    EXPECT_FALSE(portal.Save(user.get()));
    DWORD mode = 0;
    ASSERT_TRUE(Zqpf::GetPrinterDataDword(admin.get(), u"", u"OEMJobAccountMode", mode));
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(AccountInfo(admin.get()), (std::vector<std::u16string>{u"Flags=3", u"UserId=jo"}));
    CDevicePortal empty;
    EXPECT_FALSE(empty.Load(nullptr));
}

// The printer-wide store of the sample model routes its account features through the portal:
// saved in mode 0 into the two values, the password scrambled; read back by a fresh store.
TEST(CPreservationPrinterDataTest, AccountFeaturesTravelThroughThePortal)
{
    plvtest::CSamplePrinter printer;
    const auto d = plvtest::SampleDescription(0x4530);
    {
        // The block ends the first store's life before the values are read, so the later stores
        // can take from it only what it saved.
        Zqpf::CPrinterDriverSettings settings(d.get(), printer.get(), nullptr);
        ASSERT_TRUE(settings.LoadSettings(printer.get(), 0));
        ASSERT_EQ(settings.SetValue(nullptr, 0, "AccountMode", "Administrator"), S_OK);
        ASSERT_EQ(settings.SetValue(nullptr, 0, "AccountID_Admin", "Dept-7"), S_OK);
        ASSERT_EQ(settings.SetValue(nullptr, 0, "JobOwnerNamePassword_Admin", "pa55=word"), S_OK);
        ASSERT_TRUE(settings.SaveSettings(printer.get(), 0));
    }
    DWORD mode = 9;
    ASSERT_TRUE(Zqpf::GetPrinterDataDword(printer.get(), u"", u"OEMJobAccountMode", mode));
    EXPECT_EQ(mode, 0u);
    const std::vector<std::u16string> lines = AccountInfo(printer.get());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], u"Flags=0");
    EXPECT_EQ(lines[1], u"AccountId=Dept-7");
    // A backward search from position 0 can match only at the very start, so this tests the
    // prefix. The substr(9) below skips the nine characters of Password= and leaves the scrambled
    // text.
    ASSERT_EQ(lines[2].rfind(u"Password=", 0), 0u);
    EXPECT_EQ(lines[2].find(u"pa55"), std::u16string::npos) << "never in the clear";
    EXPECT_EQ(Zqpf::DecryptString(Zqpf::WStringToUtf8(lines[2].substr(9))), "pa55=word");

    // A fresh store takes them from the package; without one, from the portal (which an
    // administrator's tool may have changed meanwhile).
    ASSERT_TRUE(Zqpf::SetPrinterDataDword(printer.get(), u"", u"OEMJobAccountMode", 1));
    {
        // The portal's mode was just changed to 1, so Administrator can come only from the package
        // here.
        Zqpf::CPrinterDriverSettings fresh(d.get(), printer.get(), nullptr);
        ASSERT_TRUE(fresh.LoadSettings(printer.get(), 0));
        EXPECT_EQ(plvtest::GetValue(fresh, "AccountMode"), "Administrator");
        EXPECT_EQ(plvtest::GetValue(fresh, "AccountID_Admin"), "Dept-7");
        EXPECT_EQ(plvtest::GetValue(fresh, "JobOwnerNamePassword_Admin"), "pa55=word");
    }
    // With the package gone the portal decides: the mode is User from the changed value, and the
    // account and password come from the lines saved above. SleepModeTimer has no portal key, so
    // it falls back to its default.
    ASSERT_TRUE(
        Zqpf::DeletePrinterDataValue(printer.get(), u"DriverSettings", u"PackageData_DriverSettings_Ex"));
    Zqpf::CPrinterDriverSettings fresh(d.get(), printer.get(), nullptr);
    ASSERT_TRUE(fresh.LoadSettings(printer.get(), 0));
    EXPECT_EQ(plvtest::GetValue(fresh, "AccountMode"), "User");
    EXPECT_EQ(plvtest::GetValue(fresh, "AccountID_Admin"), "Dept-7");
    EXPECT_EQ(plvtest::GetValue(fresh, "JobOwnerNamePassword_Admin"), "pa55=word");
    EXPECT_EQ(plvtest::GetValue(fresh, "SleepModeTimer"), "15") << "the default";
}

// The two password features reach the portal scrambled even where the description does not ask
// for it, and come back in the clear.
TEST(CPreservationPrinterDataTest, PasswordsAreScrambledEvenWithoutEncrypt)
{
    plvtest::CSamplePrinter printer;
    const auto d = plvtest::DescriptionFromText(
        "*Feature: BillingIDPassword_Admin {\n  *OEMDataType: PRINTERDATA\n  *DataType: STR(16)\n"
        "  *InputType: Text\n  *DefaultOption: none\n}\n",
        0x61);
    ASSERT_TRUE(Zqpf::SetPrinterDataDword(printer.get(), u"", Zqpf::CFeatureDataCache::kIdValue, 0x61));
    Zqpf::CPreservation_PrinterData_PS store;
    ASSERT_TRUE(store.Initialize(d.get(), printer.get(), "PRINTERDATA", nullptr, nullptr, true));
    // The store can tell how much memory it needs after Initialize, and it gets that memory before
    // Prepare and SetValue.
    std::vector<BYTE> buffer(store.GetRequiredSize());
    ASSERT_TRUE(store.AttachBuffer(buffer.data(), DWORD(buffer.size())));
    store.Prepare(printer.get(), CPreservation::kModePrinterData, 0);
    ASSERT_EQ(store.SetValue(nullptr, "BillingIDPassword_Admin", "charge-me"), S_OK);
    store.Save(printer.get(), CPreservation::kModePrinterData);
    const std::vector<std::u16string> lines = AccountInfo(printer.get());
    // One line is for the flags and one for the password. ChargePassword= has 15 characters, which
    // substr drops before decrypting.
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[1].rfind(u"ChargePassword=", 0), 0u);
    EXPECT_EQ(Zqpf::DecryptString(Zqpf::WStringToUtf8(lines[1].substr(15))), "charge-me");

    // A second store with its own buffer, so the text cannot come from the first store's memory.
    Zqpf::CPreservation_PrinterData_PS fresh;
    ASSERT_TRUE(fresh.Initialize(d.get(), printer.get(), "PRINTERDATA", nullptr, nullptr, true));
    std::vector<BYTE> other(fresh.GetRequiredSize());
    ASSERT_TRUE(fresh.AttachBuffer(other.data(), DWORD(other.size())));
    // Without the package the value comes from the portal.
    ASSERT_TRUE(
        Zqpf::DeletePrinterDataValue(printer.get(), u"DriverSettings", u"PackageData_DriverSettings_Ex"));
    fresh.Prepare(printer.get(), CPreservation::kModePrinterData, 0);
    const char* text = nullptr;
    ASSERT_EQ(fresh.GetValue(nullptr, "BillingIDPassword_Admin", &text), S_OK);
    EXPECT_STREQ(text, "charge-me");
}

} // namespace
