#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/printer_setup.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/spooler_internal.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char16_t* kPrinter = u"Plv Forms Printer";

class CPrinter
{
public:
    CPrinter() = default;
    ~CPrinter()
    {
        if (m_h) ClosePrinter(m_h);
    }
    CPrinter(const CPrinter&) = delete;
    CPrinter& operator=(const CPrinter&) = delete;
    HANDLE get() const { return m_h; }
    HANDLE* out() { return &m_h; }

private:
    HANDLE m_h = nullptr;
};

// Runs a call of the two-call protocol without a buffer, with one byte too few and with the
// size it asked for; returns the filled buffer.
std::vector<BYTE> Fetch(const std::function<BOOL(LPBYTE, DWORD, LPDWORD)>& call)
{
    DWORD needed = 0;
    EXPECT_FALSE(call(nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> buf(needed + 8, 0xCD);
    DWORD again = 0;
    EXPECT_FALSE(call(buf.data(), needed - 1, &again));
    EXPECT_EQ(again, needed);
    EXPECT_EQ(buf[0], 0xCD) << "a small buffer stays untouched";
    EXPECT_TRUE(call(buf.data(), needed, &again)) << GetLastError();
    for (size_t i = needed; i < buf.size(); ++i) EXPECT_EQ(buf[i], 0xCD) << "written past the size at " << i;
    buf.resize(needed);
    return buf;
}

template <typename T> T At(const std::vector<BYTE>& buf, size_t index = 0)
{
    T value;
    std::memcpy(&value, buf.data() + index * sizeof(T), sizeof(T));
    return value;
}

std::u16string Text(const std::vector<BYTE>& buf, const WCHAR* p)
{
    if (!p) return u"<null>";
    const auto* b = reinterpret_cast<const BYTE*>(p);
    EXPECT_TRUE(b >= buf.data() && b < buf.data() + buf.size()) << "a string outside the buffer";
    return std::u16string(p);
}

struct CForm
{
    std::u16string name;
    DWORD flags = 0;
    LONG cx = 0, cy = 0;
    RECTL area{};
};

std::vector<CForm> AllForms(HANDLE h)
{
    DWORD count = 0;
    const std::vector<BYTE> buf =
        Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) { return EnumFormsW(h, 1, b, cb, n, &count); });
    std::vector<CForm> out;
    for (DWORD i = 0; i < count; ++i) {
        const auto info = At<FORM_INFO_1W>(buf, i);
        out.push_back({Text(buf, info.pName), info.Flags, info.Size.cx, info.Size.cy, info.ImageableArea});
    }
    return out;
}

FORM_INFO_1W Form1(const char16_t* name, LONG cx, LONG cy, DWORD flags = FORM_USER)
{
    FORM_INFO_1W f{};
    f.Flags = flags;
    f.pName = const_cast<LPWSTR>(name);
    f.Size = SIZEL{cx, cy};
    f.ImageableArea = RECTL{0, 0, cx, cy};
    return f;
}

BOOL Add(HANDLE h, FORM_INFO_1W f)
{
    return AddFormW(h, 1, reinterpret_cast<LPBYTE>(&f));
}

BOOL Set(HANDLE h, const char16_t* name, FORM_INFO_1W f)
{
    return SetFormW(h, name, 1, reinterpret_cast<LPBYTE>(&f));
}

INT64 FormsKeyTime()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms", 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return 0;
    FILETIME t{};
    const LSTATUS err = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, &t);
    RegCloseKey(key);
    if (err != ERROR_SUCCESS) return 0;
    return static_cast<INT64>((static_cast<UINT64>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

class SpoolerFormsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string src = plvtest::Root() + "/src";
        ASSERT_TRUE(PlvCreateHostFolders(src));
        for (const char* f : {"plvrend.dll", "model.gpd", "plvui.dll"})
            plvtest::WriteHostFile(src + "/" + f, f);
        PlvPrinterSetup s;
        s.sourceFolder = src;
        s.driverName = u"Plv Forms Driver";
        s.driverFile = u"plvrend.dll";
        s.dataFile = u"model.gpd";
        s.configFile = u"plvui.dll";
        s.port = PlvPortSetup{u"FILE:"};
        s.printerName = kPrinter;
        ASSERT_EQ(PlvInstallPrinter(s), ERROR_SUCCESS);
        ASSERT_TRUE(OpenPrinterW(kPrinter, m_printer.out(), nullptr)) << GetLastError();
    }

    CPrinter m_printer;
};

TEST_F(SpoolerFormsTest, BuiltInFormsComeFirstInPaperCodeOrder)
{
    const std::vector<CForm> forms = AllForms(m_printer.get());
    ASSERT_EQ(forms.size(), 118u) << "no form was added yet";
    struct Row
    {
        size_t code;
        const char16_t* name;
        LONG cx, cy;
    };
    const Row rows[] = {
        {1, u"Letter", 215900, 279400},
        {5, u"Legal", 215900, 355600},
        {8, u"A3", 297000, 420000},
        {9, u"A4", 210000, 297000},
        {11, u"A5", 148000, 210000},
        {13, u"B5 (JIS)", 182000, 257000},
        {20, u"Envelope #10", 104775, 241300},
        {48, u"Reserved48", 215900, 279400},
        {70, u"A6", 105000, 148000},
        {118, u"PRC Envelope #10 Rotated", 458000, 324000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(PlvUtf16ToUtf8(row.name));
        const CForm& f = forms[row.code - 1];
        EXPECT_EQ(f.name, row.name);
        EXPECT_EQ(f.flags, FORM_BUILTIN);
        EXPECT_EQ(f.cx, row.cx);
        EXPECT_EQ(f.cy, row.cy);
        EXPECT_EQ(f.area.left, 0);
        EXPECT_EQ(f.area.top, 0);
        EXPECT_EQ(f.area.right, row.cx);
        EXPECT_EQ(f.area.bottom, row.cy);
    }

    // Level 2 of a built-in form, by a name in another case.
    const std::vector<BYTE> buf =
        Fetch([&](LPBYTE b, DWORD cb, LPDWORD n) { return GetFormW(m_printer.get(), u"a4", 2, b, cb, n); });
    const auto info = At<FORM_INFO_2W>(buf);
    EXPECT_EQ(Text(buf, info.pName), u"A4");
    EXPECT_STREQ(info.pKeyword, "A4");
    EXPECT_EQ(info.StringType, STRING_LANGPAIR);
    EXPECT_EQ(Text(buf, info.pDisplayName), u"A4");
    EXPECT_EQ(info.wLangId, 0x0409);
    EXPECT_EQ(info.pMuiDll, nullptr);
    EXPECT_EQ(info.Flags, FORM_BUILTIN);
}

TEST_F(SpoolerFormsTest, AddedFormsFollowInOrderKeepTheirPlaceAndSpelling)
{
    ASSERT_TRUE(Add(m_printer.get(), Form1(u"My Card", 90000, 55000))) << GetLastError();
    FORM_INFO_1W printerForm = Form1(u"Tray Label", 100000, 40000, FORM_PRINTER);
    printerForm.ImageableArea = RECTL{2000, 3000, 98000, 37000};
    ASSERT_TRUE(Add(m_printer.get(), printerForm)) << GetLastError();
    ASSERT_TRUE(Add(m_printer.get(), Form1(u"Poster", 500000, 700000)));

    std::vector<CForm> forms = AllForms(m_printer.get());
    ASSERT_EQ(forms.size(), 121u);
    EXPECT_EQ(forms[118].name, u"My Card");
    EXPECT_EQ(forms[118].flags, FORM_USER);
    EXPECT_EQ(forms[119].name, u"Tray Label");
    EXPECT_EQ(forms[119].flags, FORM_PRINTER);
    EXPECT_EQ(forms[119].area.left, 2000);
    EXPECT_EQ(forms[119].area.bottom, 37000);
    EXPECT_EQ(forms[120].name, u"Poster");

    // A change by another spelling keeps the place and the spelling the form was added with.
    ASSERT_TRUE(Set(m_printer.get(), u"MY CARD", Form1(u"ignored", 91000, 56000))) << GetLastError();
    // Deleted and added again: at the end.
    ASSERT_TRUE(DeleteFormW(m_printer.get(), u"tray label")) << GetLastError();
    ASSERT_TRUE(Add(m_printer.get(), Form1(u"Tray Label", 100000, 41000)));
    forms = AllForms(m_printer.get());
    ASSERT_EQ(forms.size(), 121u);
    EXPECT_EQ(forms[118].name, u"My Card");
    EXPECT_EQ(forms[118].cx, 91000);
    EXPECT_EQ(forms[118].cy, 56000);
    EXPECT_EQ(forms[119].name, u"Poster");
    EXPECT_EQ(forms[120].name, u"Tray Label");
    EXPECT_EQ(forms[120].cy, 41000);

    const std::vector<BYTE> one = Fetch(
        [&](LPBYTE b, DWORD cb, LPDWORD n) { return GetFormW(m_printer.get(), u"my card", 1, b, cb, n); });
    EXPECT_EQ(Text(one, At<FORM_INFO_1W>(one).pName), u"My Card");
    // Level 2 of a form added at level 1.
    const std::vector<BYTE> two = Fetch(
        [&](LPBYTE b, DWORD cb, LPDWORD n) { return GetFormW(m_printer.get(), u"Poster", 2, b, cb, n); });
    EXPECT_STREQ(At<FORM_INFO_2W>(two).pKeyword, "Poster");
    EXPECT_EQ(At<FORM_INFO_2W>(two).StringType, STRING_NONE);
    EXPECT_EQ(At<FORM_INFO_2W>(two).pDisplayName, nullptr);
}

TEST_F(SpoolerFormsTest, LevelTwoKeepsKeywordAndDisplayStrings)
{
    FORM_INFO_2W f{};
    f.pName = u"Ticket";
    f.Size = SIZEL{80000, 200000};
    f.ImageableArea = RECTL{0, 0, 80000, 200000};
    f.pKeyword = "TICKET";
    f.StringType = STRING_LANGPAIR;
    f.pDisplayName = u"Eintrittskarte";
    f.wLangId = 0x0407;
    ASSERT_TRUE(AddFormW(m_printer.get(), 2, reinterpret_cast<LPBYTE>(&f))) << GetLastError();
    std::vector<BYTE> buf = Fetch(
        [&](LPBYTE b, DWORD cb, LPDWORD n) { return GetFormW(m_printer.get(), u"Ticket", 2, b, cb, n); });
    FORM_INFO_2W got = At<FORM_INFO_2W>(buf);
    EXPECT_STREQ(got.pKeyword, "TICKET");
    EXPECT_EQ(got.StringType, STRING_LANGPAIR);
    EXPECT_EQ(Text(buf, got.pDisplayName), u"Eintrittskarte");
    EXPECT_EQ(got.wLangId, 0x0407);

    // A level-1 change keeps them; a level-2 change replaces them.
    ASSERT_TRUE(Set(m_printer.get(), u"Ticket", Form1(u"", 81000, 200000)));
    buf = Fetch(
        [&](LPBYTE b, DWORD cb, LPDWORD n) { return GetFormW(m_printer.get(), u"Ticket", 2, b, cb, n); });
    got = At<FORM_INFO_2W>(buf);
    EXPECT_EQ(got.Size.cx, 81000);
    EXPECT_EQ(Text(buf, got.pDisplayName), u"Eintrittskarte");
    f.StringType = STRING_MUIDLL;
    f.pMuiDll = u"forms.dll";
    f.dwResourceId = 42;
    f.pKeyword = "TICKET2";
    ASSERT_TRUE(SetFormW(m_printer.get(), u"Ticket", 2, reinterpret_cast<LPBYTE>(&f))) << GetLastError();
    buf = Fetch(
        [&](LPBYTE b, DWORD cb, LPDWORD n) { return GetFormW(m_printer.get(), u"Ticket", 2, b, cb, n); });
    got = At<FORM_INFO_2W>(buf);
    EXPECT_STREQ(got.pKeyword, "TICKET2");
    EXPECT_EQ(got.StringType, STRING_MUIDLL);
    EXPECT_EQ(Text(buf, got.pMuiDll), u"forms.dll");
    EXPECT_EQ(got.dwResourceId, 42u);
    EXPECT_EQ(got.pDisplayName, nullptr);
    EXPECT_EQ(got.Size.cx, 80000);
}

TEST_F(SpoolerFormsTest, RefusedChangesReportTheirErrorAndChangeNothing)
{
    ASSERT_TRUE(Add(m_printer.get(), Form1(u"Mine", 100000, 100000)));
    const INT64 before = FormsKeyTime();
    struct Row
    {
        const char* name;
        std::function<BOOL()> call;
        DWORD error;
    };
    const HANDLE h = m_printer.get();
    auto withArea = [](RECTL area) {
        FORM_INFO_1W f = Form1(u"Odd", 100000, 100000);
        f.ImageableArea = area;
        return f;
    };
    FORM_INFO_2W noKeyword{};
    noKeyword.pName = u"NoKeyword";
    noKeyword.Size = SIZEL{1000, 1000};
    noKeyword.ImageableArea = RECTL{0, 0, 1000, 1000};
    noKeyword.StringType = STRING_NONE;
    FORM_INFO_2W langWithoutText = noKeyword;
    langWithoutText.pKeyword = "K";
    langWithoutText.StringType = STRING_LANGPAIR;
    const Row rows[] = {
        {"add at level 3",
         [&] {
             FORM_INFO_1W f = Form1(u"X", 1, 1);
             return AddFormW(h, 3, reinterpret_cast<LPBYTE>(&f));
         },
         ERROR_INVALID_LEVEL},
        {"add without a record", [&] { return AddFormW(h, 1, nullptr); }, ERROR_INVALID_PARAMETER},
        {"add without a name", [&] { return Add(h, Form1(u"", 1000, 1000)); }, ERROR_INVALID_PARAMETER},
        {"add a built-in form", [&] { return Add(h, Form1(u"New", 1000, 1000, FORM_BUILTIN)); },
         ERROR_INVALID_PARAMETER},
        {"add with unknown flags", [&] { return Add(h, Form1(u"New", 1000, 1000, 8)); },
         ERROR_INVALID_PARAMETER},
        {"add at level 2 without a keyword",
         [&] { return AddFormW(h, 2, reinterpret_cast<LPBYTE>(&noKeyword)); }, ERROR_INVALID_PARAMETER},
        {"add a language pair without its text",
         [&] { return AddFormW(h, 2, reinterpret_cast<LPBYTE>(&langWithoutText)); }, ERROR_INVALID_PARAMETER},
        {"add a zero width", [&] { return Add(h, Form1(u"New", 0, 1000)); }, ERROR_INVALID_FORM_SIZE},
        {"add a negative length", [&] { return Add(h, Form1(u"New", 1000, -5)); }, ERROR_INVALID_FORM_SIZE},
        {"add an empty area",
         [&] {
             return Add(h, withArea(RECTL{10, 10, 10, 500}));
         },
         ERROR_INVALID_FORM_SIZE},
        {"add an area past the sheet",
         [&] {
             return Add(h, withArea(RECTL{0, 0, 100001, 100000}));
         },
         ERROR_INVALID_FORM_SIZE},
        {"add an area before the sheet",
         [&] {
             return Add(h, withArea(RECTL{-1, 0, 1000, 1000}));
         },
         ERROR_INVALID_FORM_SIZE},
        {"add a built-in name in another case", [&] { return Add(h, Form1(u"letter", 1000, 1000)); },
         ERROR_FILE_EXISTS},
        {"add an added name again", [&] { return Add(h, Form1(u"MINE", 1000, 1000)); }, ERROR_FILE_EXISTS},
        {"change a built-in form", [&] { return Set(h, u"A4", Form1(u"A4", 1000, 1000)); },
         ERROR_INVALID_PARAMETER},
        {"change a missing form", [&] { return Set(h, u"Nothing", Form1(u"", 1000, 1000)); },
         ERROR_INVALID_FORM_NAME},
        {"change without a name", [&] { return Set(h, u"", Form1(u"", 1000, 1000)); },
         ERROR_INVALID_PARAMETER},
        {"change to a bad size", [&] { return Set(h, u"Mine", Form1(u"", 1000, 0)); },
         ERROR_INVALID_FORM_SIZE},
        {"delete a built-in form", [&] { return DeleteFormW(h, u"Legal"); }, ERROR_INVALID_PARAMETER},
        {"delete a missing form", [&] { return DeleteFormW(h, u"Nothing"); }, ERROR_INVALID_FORM_NAME},
        {"delete without a name", [&] { return DeleteFormW(h, nullptr); }, ERROR_INVALID_PARAMETER},
        {"get a missing form",
         [&] {
             DWORD n = 0;
             return GetFormW(h, u"Nothing", 1, nullptr, 0, &n);
         },
         ERROR_INVALID_FORM_NAME},
        {"enumerate at level 3",
         [&] {
             DWORD n = 0, c = 0;
             return EnumFormsW(h, 3, nullptr, 0, &n, &c);
         },
         ERROR_INVALID_LEVEL},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetLastError(0);
        EXPECT_FALSE(row.call());
        EXPECT_EQ(GetLastError(), row.error);
    }
    const std::vector<CForm> forms = AllForms(h);
    ASSERT_EQ(forms.size(), 119u);
    EXPECT_EQ(forms[118].name, u"Mine");
    EXPECT_EQ(forms[118].cx, 100000);
    EXPECT_EQ(FormsKeyTime(), before) << "a refused change touched the database";
}

TEST_F(SpoolerFormsTest, ChangesNeedAnAdministratorAndTouchTheFormsKey)
{
    const INT64 installed = FormsKeyTime();
    EXPECT_NE(installed, 0) << "the forms key stands once there is a printer";
    ::usleep(2000);
    // Through the print server's handle as well as through a printer's.
    CPrinter server;
    ASSERT_TRUE(OpenPrinterW(nullptr, server.out(), nullptr)) << GetLastError();
    ASSERT_TRUE(Add(server.get(), Form1(u"Admin Form", 1000, 2000))) << GetLastError();
    const INT64 added = FormsKeyTime();
    EXPECT_GT(added, installed);
    ::usleep(2000);
    ASSERT_TRUE(Set(m_printer.get(), u"Admin Form", Form1(u"", 1000, 3000)));
    const INT64 changed = FormsKeyTime();
    EXPECT_GT(changed, added);

    PlvSetSetting("UserIsAdmin", "0");
    SetLastError(0);
    EXPECT_FALSE(Add(m_printer.get(), Form1(u"User Form", 1000, 2000)));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(Set(m_printer.get(), u"Admin Form", Form1(u"", 1000, 2000)));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFormW(server.get(), u"Admin Form"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Reading needs no more than a handle.
    EXPECT_EQ(AllForms(m_printer.get()).size(), 119u);
    EXPECT_EQ(FormsKeyTime(), changed);

    PlvSetSetting("UserIsAdmin", "1");
    ::usleep(2000);
    ASSERT_TRUE(DeleteFormW(server.get(), u"admin form"));
    EXPECT_GT(FormsKeyTime(), changed);
    EXPECT_EQ(AllForms(server.get()).size(), 118u);
}

TEST_F(SpoolerFormsTest, OnlyPrinterAndServerHandlesReachTheForms)
{
    CPrinter monitor;
    ASSERT_TRUE(OpenPrinterW(u",XcvMonitor Local Port", monitor.out(), nullptr)) << GetLastError();
    DWORD needed = 0, count = 7;
    EXPECT_FALSE(EnumFormsW(monitor.get(), 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(Add(monitor.get(), Form1(u"X", 1000, 1000)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // A handle of a printer deleted since.
    CPrinter admin;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kPrinter, admin.out(), &all));
    ASSERT_TRUE(DeletePrinter(admin.get()));
    EXPECT_FALSE(EnumFormsW(m_printer.get(), 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(Add(m_printer.get(), Form1(u"X", 1000, 1000)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(SpoolerFormsTest, ValuesOfTheFormsKeyThatAreNoFormsAreNotListed)
{
    ASSERT_TRUE(Add(m_printer.get(), Form1(u"Real", 1000, 1000)));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms", 0,
                            KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    plvspl::CFormRecord shadow;
    shadow.size = SIZEL{5, 5};
    shadow.area = RECTL{0, 0, 5, 5};
    const std::vector<BYTE> good = plvspl::BuildFormRecord(shadow);
    const BYTE junk[] = {1, 2, 3};
    const DWORD number = 7;
    EXPECT_EQ(RegSetValueExW(key, u"Junk", 0, REG_BINARY, junk, sizeof junk), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"a4", 0, REG_BINARY, good.data(), static_cast<DWORD>(good.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);

    const std::vector<CForm> forms = AllForms(m_printer.get());
    ASSERT_EQ(forms.size(), 119u);
    EXPECT_EQ(forms[118].name, u"Real");
    EXPECT_EQ(forms[8].cx, 210000) << "a value cannot replace a built-in form";
    DWORD needed = 0;
    EXPECT_FALSE(GetFormW(m_printer.get(), u"Junk", 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FORM_NAME);
    // A value that is no form does not stand in the way of a form of that name.
    EXPECT_TRUE(Add(m_printer.get(), Form1(u"Junk", 2000, 2000))) << GetLastError();
    EXPECT_EQ(AllForms(m_printer.get()).size(), 120u);
}

TEST(FormRecordTest, EveryCutOrChangedHeaderIsRefused)
{
    plvspl::CFormRecord f;
    f.flags = FORM_PRINTER;
    f.size = SIZEL{1000, 2000};
    f.area = RECTL{1, 2, 999, 1998};
    f.keyword = "KEY";
    f.stringType = STRING_LANGPAIR;
    f.displayName = u"Shown";
    f.langId = 0x0411;
    const std::vector<BYTE> bytes = plvspl::BuildFormRecord(f);
    plvspl::CFormRecord back;
    ASSERT_TRUE(plvspl::ParseFormRecord(bytes, &back));
    EXPECT_EQ(back.flags, f.flags);
    EXPECT_EQ(back.area.bottom, 1998);
    EXPECT_EQ(back.keyword, "KEY");
    EXPECT_EQ(back.displayName, u"Shown");
    EXPECT_EQ(back.langId, 0x0411);
    for (size_t n = 0; n < bytes.size(); ++n) {
        plvspl::CFormRecord out;
        out.keyword = "untouched";
        EXPECT_FALSE(plvspl::ParseFormRecord(std::span(bytes.data(), n), &out)) << "cut at " << n;
        EXPECT_EQ(out.keyword, "untouched");
    }
    std::vector<BYTE> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(plvspl::ParseFormRecord(longer, &back)) << "trailing bytes";
    struct Row
    {
        const char* name;
        size_t offset;
        DWORD value;
    };
    const Row rows[] = {
        {"tag", 0, 0},
        {"version", 4, 2},
        {"built-in flag", 8, FORM_BUILTIN},
        {"zero width", 12, 0},
        {"area past the sheet", 32, 3000},
        {"string type", 36, 3},
        {"language", 44, 0x10000},
        {"keyword length", 48, 0xFFFFFFFF},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<BYTE> bad = bytes;
        std::memcpy(bad.data() + row.offset, &row.value, 4);
        EXPECT_FALSE(plvspl::ParseFormRecord(bad, &back));
    }
}

// Two processes add, change and delete forms at the same time: each works on forms of its own
// and both fight over one shared name. Every change a process saw succeed is there at the end,
// and every add of the shared name that succeeded could be undone by its process alone.
TEST_F(SpoolerFormsTest, TwoProcessesChangingFormsAtOnceLoseNothing)
{
    constexpr int kForms = 40;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int id = 1; id <= 2; ++id) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(start[1]);
            HANDLE h = nullptr;
            if (!OpenPrinterW(kPrinter, &h, nullptr)) ::_exit(2);
            char go = 0;
            if (::read(start[0], &go, 1) != 0) ::_exit(3);
            for (int i = 0; i < kForms; ++i) {
                const std::u16string name =
                    PlvUtf8ToUtf16("P" + std::to_string(id) + "_" + std::to_string(i));
                FORM_INFO_1W f = Form1(name.c_str(), 10000 + i, 20000);
                if (!AddFormW(h, 1, reinterpret_cast<LPBYTE>(&f))) ::_exit(4);
                FORM_INFO_1W g = Form1(u"", 10000 + i, 30000 + id);
                if (!SetFormW(h, name.c_str(), 1, reinterpret_cast<LPBYTE>(&g))) ::_exit(5);
                if (i % 3 == 0 && !DeleteFormW(h, name.c_str())) ::_exit(6);
                FORM_INFO_1W s = Form1(u"Shared", 5000, 5000 + id);
                if (AddFormW(h, 1, reinterpret_cast<LPBYTE>(&s))) {
                    // Only the process that added it deletes it, so this must succeed.
                    if (!DeleteFormW(h, u"Shared")) ::_exit(7);
                } else if (GetLastError() != ERROR_FILE_EXISTS) {
                    ::_exit(8);
                }
            }
            ClosePrinter(h);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    ::usleep(30 * 1000);
    ::close(start[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << WEXITSTATUS(status);
    }

    std::map<std::u16string, CForm> added;
    for (const CForm& f : AllForms(m_printer.get()))
        if (f.flags != FORM_BUILTIN) added[f.name] = f;
    EXPECT_EQ(added.count(u"Shared"), 0u);
    size_t expected = 0;
    for (int id = 1; id <= 2; ++id) {
        for (int i = 0; i < kForms; ++i) {
            const std::u16string name = PlvUtf8ToUtf16("P" + std::to_string(id) + "_" + std::to_string(i));
            const auto it = added.find(name);
            if (i % 3 == 0) {
                EXPECT_TRUE(it == added.end()) << PlvUtf16ToUtf8(name) << " was deleted";
                continue;
            }
            ++expected;
            ASSERT_TRUE(it != added.end()) << PlvUtf16ToUtf8(name) << " was lost";
            EXPECT_EQ(it->second.cy, 30000 + id) << PlvUtf16ToUtf8(name) << " lost its change";
        }
    }
    EXPECT_EQ(added.size(), expected);
}

} // namespace
