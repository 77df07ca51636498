#include "ui/favorites/CFavoriteDataCache.h"
#include "ui/favorites/file/CFavoriteINIFileInfo.h"
#include "ui/favorites/file/favorite_file_buttons.h"
#include "ui/favorites/testhelpers/favorite_store.h"

#include "ui/controls/base/CMsgInfo.h"

#include "framework/foundation/format_buffer.h"
#include "framework/foundation/strings.h"

#include "platform/commdlg.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/ini.h"
#include "platform/message_box.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace Zqpf {
namespace {

using namespace plvfavtest;

constexpr const char16_t* kFolder = u"C:\\Exports";

std::string HostPath(const std::u16string& path)
{
    return PlvMapPath(path);
}

std::string ReadBytes(const std::u16string& path)
{
    std::ifstream in(HostPath(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteBytes(const std::u16string& path, const std::string& bytes)
{
    std::ofstream out(HostPath(path), std::ios::binary | std::ios::trunc);
    out << bytes;
}

// UTF-16LE with its mark.
std::string Utf16File(const std::u16string& text)
{
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// The sample printer's store, a table model with the favourites' settings and a text setting,
// and a folder for the files.
class FavoriteFileTest : public CFavoriteStoreFixture
{
protected:
    void SetUp() override
    {
        CFavoriteStoreFixture::SetUp();
        plvtest::CControlsTable& t = m_model.table;
        Kept(static_cast<CFavoritesTable&>(t), "UserText", {}, "");
        Kept(static_cast<CFavoritesTable&>(t), "SpecialPagesSummary", {}, "");
        t.featureAttributes[{"FavoriteNameEdit", "*MaxLength:"}] = {"63"};
        t.featureNames["FavoriteFileType"] = u"Favorites (%s)";
        t.featureNames["FavoriteFileFilter"] = u"*.vwk";
        t.featureNames["FavoriteFileReadTitle"] = u"Import";
        t.featureNames["FavoriteFileSaveTitle"] = u"Export";
        m_model.Rules("");
        ASSERT_TRUE(PlvCreateHostFolders(HostPath(kFolder)));
        PRINTER_INFO_2W* info = nullptr;
        DWORD needed = 0;
        (void)GetPrinterW(m_printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        ASSERT_TRUE(GetPrinterW(m_printer, 2, buffer.data(), needed, &needed));
        info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
        m_driver = info->pDriverName;
    }
    std::u16string Path(const char16_t* name) const { return std::u16string(kFolder) + u"\\" + name; }
    bool Write(const std::u16string& path, const CFavoriteEntry& entry)
    {
        CFavoriteINIFileInfo info(&path, &m_model.data);
        return info.Write(entry);
    }
    // The header of this printer, then `rest`, as UTF-16LE text.
    std::string File(const std::u16string& rest, const std::u16string& name = u"006100620063")
    {
        return Utf16File(u"[Header]\r\nModel Name=" + m_driver + u"\r\nDRVVersion=1\r\nLang=1033\r\nSel Name=" + name +
                         u"\r\n" + rest);
    }

    std::u16string m_driver;
};

TEST(FavoriteFormatTest, FormatsIntoACountedBufferAndSaysWhenItCuts)
{
    WCHAR buffer[8] = {};
    EXPECT_EQ(FormatToBuffer(buffer, 8, "String%d", 12), HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::u16string(buffer), u"String1");
    EXPECT_EQ(FormatToBuffer(buffer, 8, "%d", -5), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"-5");
    EXPECT_EQ(FormatToBuffer(buffer, 0, "%d", 1), E_INVALIDARG);
    EXPECT_EQ(FormatToBuffer(nullptr, 8, "%d", 1), E_INVALIDARG);
}

TEST(FavoriteFileNameTest, TheProposedNameLosesItsEndSpacesAndTheCharactersAFileNameCannotHold)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"  My: A3/Report  ", u"My A3Report"},
        {u"   ", u"   "},
        {u"a\\b,c;d*e?f\"g<h>i|j", u"abcdefghij"},
        {u"\u00e9t\u00e9 \u4e2d", u"\u00e9t\u00e9 \u4e2d"},
    };
    for (const auto& [given, expected] : cases) {
        std::u16string name = given;
        CButton_OpenFavoriteFileSave::MakeFileName(name, CButton_OpenFavoriteFileSave::kForbidden);
        EXPECT_EQ(name, expected) << WStringToUtf8(given);
    }
}

TEST(FavoriteFileSectionTest, LinesSplitAtTheirFirstEqualsUntilALineWithoutOne)
{
    CProfilePairs pairs;
    const std::u16string lines(u"Keyword=a=b\0Other=\0NoEquals\0Late=x\0\0", 36);
    ParseProfileSection(lines, pairs);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::u16string>{"Keyword", u"a=b"}));
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::u16string>{"Other", u""}));
    pairs.clear();
    ParseProfileSection(std::u16string_view(u"A=1", 3), pairs);
    EXPECT_EQ(pairs.size(), 1u) << "the end of the text ends the list";
}

TEST_F(FavoriteFileTest, AFavouriteComesBackWithEveryCharacterAndPythonReadsTheFile)
{
    const std::u16string digits(16566, u'7');
    struct CCase
    {
        const char* name;
        std::u16string favorite;
        std::u16string comment;
        std::vector<std::u16string> keys; // the comment's keys' values
        bool python;                       // read by Python's reader as well
    };
    const CCase cases[] = {
        {"one line", u"abc", u"Monthly", {u"004d006f006e00740068006c0079"}, false},
        {"two lines", u"  A: b/c  ", u"x\r\ny", {u"0078", u"0079"}, true},
        {"three lines", u"\u00e9t\u00e9 \u4e2d\U0001F600", u"a\r\n\r\nc", {u"0061", u"", u"0063"}, true},
        {"ending in CR LF", u"Tail", u"last\r\n", {u"006c006100730074", u""}, false},
        {"empty", u"Empty", u"", {u""}, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFavoriteEntry entry;
        entry.initialName = entry.name = c.favorite;
        entry.comment = c.comment;
        entry.settings = {{"Copies", u"3"},
                          {"PaperSize", u"A3"},
                          {"SpecialPagesSummary", digits},
                          {"UserText", u"\u0141\u00f3d\u017a \u4e2d\u6587 \u20ac \"q\" ;x ="}};
        const std::u16string path = Path(u"round.vwk");
        ASSERT_TRUE(Write(path, entry));
        const std::string bytes = ReadBytes(path);
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << "UTF-16LE with its mark";

        CFavoriteINIFileInfo info(&path, &m_model.data);
        EXPECT_TRUE(info.CheckHeader());
        CFavoriteEntry back;
        ASSERT_TRUE(info.Read(back));
        EXPECT_EQ(back.name, c.favorite);
        EXPECT_EQ(back.initialName, c.favorite);
        EXPECT_EQ(back.comment, c.comment);
        EXPECT_EQ(back.settings, entry.settings);
        EXPECT_TRUE(info.GetLeftOutSections().empty());
        if (!c.python) continue;

        // An independent reader: Python's, keys kept as written.
        std::string expected = "Header=Model Name,DRVVersion,Lang,Sel Name|Sel=" + WStringToUtf8(WStringToHex(c.favorite)) +
                               "|Comment=";
        for (size_t i = 0; i < c.keys.size(); ++i)
            expected += (i ? "," : "") + std::string("String") + std::to_string(i + 1) + ":" + WStringToUtf8(c.keys[i]);
        expected += "|Copies=3|PaperSize=A3|Pages=16566|Text=" + WStringToUtf8(entry.settings["UserText"]);
        const std::string script = HostPath(Path(u"check.py"));
        std::ofstream(script) << "import configparser,sys\n"
                                 "p=configparser.ConfigParser(interpolation=None)\n"
                                 "p.optionxform=str\n"
                                 "p.read(sys.argv[1],encoding='utf-16')\n"
                                 "h=p['Header']\n"
                                 "out='Header='+','.join(h.keys())+'|Sel='+h['Sel Name']\n"
                                 "out+='|Comment='+','.join(k+':'+v for k,v in p['Sel Comment'].items())\n"
                                 "out+='|Copies='+p['Copies']['Keyword']+'|PaperSize='+p['PaperSize']['Keyword']\n"
                                 "out+='|Pages='+str(len(p['SpecialPagesSummary']['Keyword']))\n"
                                 "out+='|Text='+p['UserText']['Keyword']\n"
                                 "sys.stdout.buffer.write(out.encode('utf-8'))\n";
        const std::string command = "python3 '" + script + "' '" + HostPath(path) + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string read;
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) read.append(chunk, n);
        EXPECT_EQ(::pclose(pipe), 0);
        EXPECT_EQ(read, expected);
    }
}

TEST_F(FavoriteFileTest, TheNameAbcIsWrittenAsItsHexadecimalForm)
{
    CFavoriteEntry entry;
    entry.initialName = entry.name = u"abc";
    const std::u16string path = Path(u"abc.vwk");
    ASSERT_TRUE(Write(path, entry));
    WCHAR value[64] = {};
    GetPrivateProfileStringW(u"Header", u"Sel Name", nullptr, value, 64, path.c_str());
    EXPECT_EQ(std::u16string(value), u"006100620063");
}

TEST_F(FavoriteFileTest, TheHeaderMustFitThisPrinterAndCustomisation)
{
    plvtest::CControlsTable& t = m_model.table;
    struct CModel
    {
        bool customized;
        const char* product; // "*PDCTID:", null: none (the printer's identifier stands in)
    };
    struct CCase
    {
        const char* name;
        CModel writer;
        CModel reader;
        bool fits;
    };
    const CCase cases[] = {
        {"both plain", {false, nullptr}, {false, nullptr}, true},
        {"customised file, plain reader", {true, "P-1"}, {false, nullptr}, false},
        {"plain file, customised reader", {false, nullptr}, {true, "P-1"}, false},
        {"equal products", {true, "P-1"}, {true, "P-1"}, true},
        {"other products", {true, "P-1"}, {true, "P-2"}, false},
        {"the same printer without products", {true, nullptr}, {true, nullptr}, true},
        {"a product against the printer", {true, "P-1"}, {true, nullptr}, false},
    };
    const std::u16string path = Path(u"header.vwk");
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto use = [&](const CModel& m) {
            t.customized = m.customized;
            if (m.product)
                t.globals["*PDCTID:"] = m.product;
            else
                t.globals.erase("*PDCTID:");
        };
        use(c.writer);
        CFavoriteEntry entry;
        entry.initialName = entry.name = u"Fits";
        ASSERT_TRUE(Write(path, entry));
        use(c.reader);
        EXPECT_EQ(CFavoriteINIFileInfo(&path, &m_model.data).CheckHeader(), c.fits);
    }
    t.customized = false;
    t.globals.erase("*PDCTID:");
    // The driver's name compared whole; the version and language are not looked at.
    const std::pair<std::u16string, bool> names[] = {
        {m_driver, true},
        {m_driver + u" Other", false},
        {m_driver.substr(0, m_driver.size() - 1), false},
        {u"", false},
    };
    for (const auto& [modelName, fits] : names) {
        WriteBytes(path, Utf16File(u"[Header]\r\nModel Name=" + modelName + u"\r\nDRVVersion=99\r\nLang=7\r\nSel Name=0061\r\n"));
        EXPECT_EQ(CFavoriteINIFileInfo(&path, &m_model.data).CheckHeader(), fits) << WStringToUtf8(modelName);
    }
    const std::u16string missing = Path(u"none.vwk");
    EXPECT_FALSE(CFavoriteINIFileInfo(&missing, &m_model.data).CheckHeader());
}

TEST_F(FavoriteFileTest, DamagedFilesAreRefusedWholeOrReadWithoutWhatIsNoSetting)
{
    const std::u16string longValue(20000, u'x');
    std::u16string many;
    for (int i = 0; i < 500; ++i) many += u"[Unknown" + Utf8ToWString(std::to_string(i)) + u"]\r\nKeyword=1\r\n";
    struct CCase
    {
        const char* name;
        std::string bytes;
        bool read;
        CFavoriteSettings settings;
        std::vector<std::u16string> leftOut;
    };
    const CCase cases[] = {
        {"no Sel Name", Utf16File(u"[Header]\r\nModel Name=x\r\n[Copies]\r\nKeyword=2\r\n"), false, {}, {}},
        {"an odd Sel Name", File(u"[Copies]\r\nKeyword=2\r\n", u"00610"), false, {}, {}},
        {"a Sel Name with a letter that is no digit", File(u"", u"006g"), false, {}, {}},
        {"an empty Sel Name", File(u"", u""), false, {}, {}},
        {"a Sel Name of the empty name", File(u"", u"0000"), false, {}, {}},
        {"an empty section in the middle",
         File(u"[Copies]\r\nKeyword=2\r\n[MultipleUp]\r\n[PaperSize]\r\nKeyword=A3\r\n"), true,
         {{"Copies", u"2"}, {"PaperSize", u"A3"}}, {}},
        {"a section without a line with =", File(u"[Copies]\r\njust text\r\n[PaperSize]\r\nKeyword=A3\r\n"), true,
         {{"PaperSize", u"A3"}}, {}},
        {"the first pair whatever its key", File(u"[Copies]\r\nOther=4\r\nKeyword=5\r\n"), true, {{"Copies", u"4"}}, {}},
        {"sections that are no settings",
         File(u"[Order]\r\nKeyword=0\r\n[Comment]\r\nKeyword=x\r\n[Gone]\r\nKeyword=1\r\n"
              u"[JobOwnerNamePassword_Admin]\r\nKeyword=secret\r\n[Copies]\r\nKeyword=2\r\n"),
         true, {{"Copies", u"2"}}, {u"Order", u"Comment", u"Gone", u"JobOwnerNamePassword_Admin"}},
        {"500 sections", File(many + u"[Copies]\r\nKeyword=2\r\n"), true, {{"Copies", u"2"}}, {}},
        {"a value of 20000 characters", File(u"[UserText]\r\nKeyword=" + longValue + u"\r\n"), true,
         {{"UserText", longValue}}, {}},
        {"an ANSI file", "[Header]\r\nModel Name=" + WStringToUtf8(m_driver) + "\r\nSel Name=0061\r\n[Copies]\r\nKeyword=2\r\n",
         true, {{"Copies", u"2"}}, {}},
    };
    const std::u16string path = Path(u"damaged.vwk");
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.bytes);
        CFavoriteINIFileInfo info(&path, &m_model.data);
        CFavoriteEntry entry;
        ASSERT_EQ(info.Read(entry), c.read);
        if (!c.read) continue;
        EXPECT_EQ(entry.settings, c.settings);
        std::vector<std::u16string> leftOut = info.GetLeftOutSections();
        if (std::string(c.name) == "500 sections") {
            EXPECT_EQ(leftOut.size(), 500u);
            continue;
        }
        EXPECT_EQ(leftOut, c.leftOut);
    }
    // Bytes of no form at all, and a NUL among them: read or refused, never past a buffer.
    std::mt19937 random(110);
    std::string noise(4096, '\0');
    for (char& b : noise) b = static_cast<char>(random());
    for (const std::string& bytes : {noise, File(u"[Copies]\r\nKeyword=2") + std::string("\0\0[X]\r\n", 7)}) {
        WriteBytes(path, bytes);
        CFavoriteINIFileInfo info(&path, &m_model.data);
        CFavoriteEntry entry;
        (void)info.CheckHeader();
        (void)info.Read(entry);
    }
}

TEST_F(FavoriteFileTest, ANameAboveTheLimitIsCutAndWithoutALimitTheStoresHolds)
{
    const std::u16string path = Path(u"long.vwk");
    const std::u16string name(80, u'n');
    WriteBytes(path, File(u"", WStringToHex(name)));
    struct CCase
    {
        const char* limit;
        size_t kept;
    };
    for (const CCase& c : {CCase{"10", 10}, CCase{nullptr, 63}, CCase{"200", 63}}) {
        if (c.limit)
            m_model.table.featureAttributes[{"FavoriteNameEdit", "*MaxLength:"}] = {c.limit};
        else
            m_model.table.featureAttributes.erase({"FavoriteNameEdit", "*MaxLength:"});
        CFavoriteEntry entry;
        ASSERT_TRUE(CFavoriteINIFileInfo(&path, &m_model.data).Read(entry));
        EXPECT_EQ(entry.name, std::u16string(c.kept, u'n')) << (c.limit ? c.limit : "none");
    }
}

TEST_F(FavoriteFileTest, AFailedExportLeavesTheEarlierFileAsItWas)
{
    const std::u16string path = Path(u"kept.vwk");
    WriteBytes(path, "earlier");
    CFavoriteEntry entry;
    entry.initialName = entry.name = u"Lines";
    entry.settings = {{"Copies", u"2"}, {"UserText", u"two\r\nlines"}, {"PaperSize", u" A3"}};
    CFavoriteINIFileInfo info(&path, &m_model.data);
    EXPECT_FALSE(info.Write(entry));
    EXPECT_EQ(info.GetUnwritableFeatures(), (CFeatureList{"PaperSize", "UserText"}));
    EXPECT_EQ(ReadBytes(path), "earlier");

    // A target the user may not replace (read-only), and one in a folder that is not there.
    const std::u16string locked = std::u16string(kFolder) + u"\\locked";
    ASSERT_TRUE(PlvCreateHostFolders(HostPath(locked)));
    const std::u16string target = locked + u"\\fav.vwk";
    WriteBytes(target, "earlier");
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    entry.settings = {{"Copies", u"2"}};
    EXPECT_FALSE(Write(target, entry));
    EXPECT_EQ(ReadBytes(target), "earlier");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(HostPath(locked)), {}), 1) << "no new file";
    const std::u16string nowhere = std::u16string(kFolder) + u"\\missing\\fav.vwk";
    EXPECT_FALSE(Write(nowhere, entry));
    EXPECT_FALSE(std::filesystem::exists(HostPath(std::u16string(kFolder) + u"\\missing")));
}

} // namespace
} // namespace Zqpf
