/*
 * Exercises the favourites' file format and the edit dialog's Import and Export buttons end to
 * end, from the helpers that clean a name or split a section up to a commit into the store. Files
 * are made either by the writer under test or as raw bytes, and are read back through a fresh
 * object, so a result has to come from the disk. The fixtures build on one another: the first adds
 * a folder and the printer's driver name to the store, the second adds the dialog's layout, a
 * saved favourite and queued answers for the dialogs. The table model is shared state within a
 * test, so its options, rules and locks must be set before the file or the cache that depends on
 * them is made.
 */
#include "ui/favorites/CFavoriteDataCache.h"
#include "ui/favorites/file/CFavoriteINIFileInfo.h"
#include "ui/favorites/file/favorite_file_buttons.h"
#include "ui/favorites/testhelpers/favorite_store.h"

#include "ui/controls/base/CMsgInfo.h"

#include "framework/constraints/constraint_engine.h"
#include "framework/foundation/format_buffer.h"
#include "framework/foundation/strings.h"

#include "platform/combase.h"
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
#include <stdexcept>
#include <string>

namespace Zqpf {
namespace {

using namespace plvfavtest;

constexpr const char16_t* kFolder = u"C:\\Exports";

// Turns a Windows path into the host's, so that the standard streams and std::filesystem reach the
// same file that the code under test opens under its Windows name.
std::string HostPath(const std::u16string& path)
{
    return PlvMapPath(path);
}

// Binary mode keeps the mark, the NUL bytes and the CR LF pairs as they lie in the file. A file
// that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::u16string& path)
{
    std::ifstream in(HostPath(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole file. A failed open is not reported, so the folder has to exist already;
// SetUp makes kFolder.
void WriteBytes(const std::u16string& path, const std::string& bytes)
{
    std::ofstream out(HostPath(path), std::ios::binary | std::ios::trunc);
    out << bytes;
}

// UTF-16LE with its mark.
std::string Utf16File(const std::u16string& text)
{
    // The low byte goes first: U+4E2D becomes 2D 4E. A character beyond U+FFFF arrives as two
    // units and is written as two, without further care.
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
        // The base comes first, since it prepares the model and the printer that the following
        // lines add to.
        CFavoriteStoreFixture::SetUp();
        plvtest::CControlsTable& t = m_model.table;
        Kept(static_cast<CFavoritesTable&>(t), "UserText", {}, "");
        Kept(static_cast<CFavoritesTable&>(t), "SpecialPagesSummary", {}, "");
        // The limit of the name box, which the reader applies to an imported name; the name limit
        // test replaces it.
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
        // The first call, without a buffer, fails and just reports the size needed; the second
        // fills a buffer of that size.
        std::vector<BYTE> buffer(needed);
        ASSERT_TRUE(GetPrinterW(m_printer, 2, buffer.data(), needed, &needed));
        info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
        // The strings of a PRINTER_INFO_2W lie in the buffer behind it, so the name is copied into
        // the member before the buffer goes out of scope.
        m_driver = info->pDriverName;
    }
    std::u16string Path(const char16_t* name) const { return std::u16string(kFolder) + u"\\" + name; }
    bool Write(const std::u16string& path, const CFavoriteEntry& entry)
    {
        // The writing object ends with this call, so a later read in the test cannot draw on
        // anything it kept in memory.
        CFavoriteINIFileInfo info(&path, &m_model.data);
        return info.Write(entry);
    }
    // The header of this printer, then `rest`, as UTF-16LE text.
    std::string File(const std::u16string& rest, const std::u16string& name = u"006100620063")
    {
        // The default name is "abc" at four hexadecimal digits per UTF-16 unit. The header section
        // is still open where `rest` begins, so key lines at its start belong to [Header] until
        // the first section name; MakeFile relies on this for the CustomizeID line.
        return Utf16File(u"[Header]\r\nModel Name=" + m_driver +
                         u"\r\nDRVVersion=1\r\nLang=1033\r\nSel Name=" + name + u"\r\n" + rest);
    }

    std::u16string m_driver;
};

TEST(FavoriteFormatTest, FormatsIntoACountedBufferAndSaysWhenItCuts)
{
    WCHAR buffer[8] = {};
    // "String12" has 8 characters and needs 9 places with its terminator. In 8 places the text is
    // cut to the 7 characters "String1", still terminated, and the result is a failure rather than
    // S_OK.
    EXPECT_EQ(FormatToBuffer(buffer, 8, "String%d", 12), HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::u16string(buffer), u"String1");
    EXPECT_EQ(FormatToBuffer(buffer, 8, "%d", -5), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"-5");
    // A size of zero and a null buffer leave no room even for the terminator, so they count as
    // wrong arguments and not as a cut text.
    EXPECT_EQ(FormatToBuffer(buffer, 0, "%d", 1), E_INVALIDARG);
    EXPECT_EQ(FormatToBuffer(nullptr, 8, "%d", 1), E_INVALIDARG);
}

TEST(FavoriteFileNameTest, TheProposedNameLosesItsEndSpacesAndTheCharactersAFileNameCannotHold)
{
    // The first row loses its end spaces, then ":" and "/", and keeps the blank between "My" and
    // "A3Report". A name of spaces stays as it is, and letters outside ASCII are not touched.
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
    // The length is given because the text holds NULs, at which a plain construction would stop.
    // 36 counts the four lines with their NULs (12 + 7 + 9 + 7) and the NUL that ends the list.
    // "NoEquals" ends the parsing, so "Late" is not taken although it has an "=".
    const std::u16string lines(u"Keyword=a=b\0Other=\0NoEquals\0Late=x\0\0", 36);
    ParseProfileSection(lines, pairs);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::u16string>{"Keyword", u"a=b"}));
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::u16string>{"Other", u""}));
    pairs.clear();
    // The view has no NUL at all behind its three characters, so the parser has to stop at the
    // view's length.
    ParseProfileSection(std::u16string_view(u"A=1", 3), pairs);
    EXPECT_EQ(pairs.size(), 1u) << "the end of the text ends the list";
}

TEST_F(FavoriteFileTest, AFavouriteComesBackWithEveryCharacterAndPythonReadsTheFile)
{
    // A value far longer than the others, to show that reading and writing do not cut at a fixed
    // buffer; the Python script reports its length instead of its text.
    const std::u16string digits(16566, u'7');
    struct CCase
    {
        const char* name;
        std::u16string favorite;
        std::u16string comment;
        // One value per comment line, as four hexadecimal digits per UTF-16 unit, for the keys
        // String1, String2 and so on. "x", CR LF, "y" gives 0078 and 0079.
        std::vector<std::u16string> keys; // the comment's keys' values
        bool python;                      // read by Python's reader as well
    };
    // The rows differ in how the comment breaks into lines. An empty line in the middle keeps an
    // empty key, so that "a" and "c" come back two lines apart, and the names carry end blanks,
    // forbidden file name characters and a surrogate pair that the header has to keep.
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
        // The text value mixes letters of several scripts with quotes, a semicolon and equals
        // signs, which have a meaning in INI files and must come back as plain text.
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
        // The remaining rows are also compared key by key below, where `keys` is used; a round
        // trip alone would not notice a reader and a writer that share the same mistake.
        if (!c.python) continue;

        // An independent reader: Python's, keys kept as written.
        std::string expected =
            "Header=Model Name,DRVVersion,Lang,Sel Name|Sel=" + WStringToUtf8(WStringToHex(c.favorite)) +
            "|Comment=";
        // Builds for instance "String1:0078,String2:0079", the form the script prints for the
        // comment's section, so the order of the keys is compared as well.
        for (size_t i = 0; i < c.keys.size(); ++i)
            expected += (i ? "," : "") + std::string("String") + std::to_string(i + 1) + ":" +
                        WStringToUtf8(c.keys[i]);
        expected += "|Copies=3|PaperSize=A3|Pages=16566|Text=" + WStringToUtf8(entry.settings["UserText"]);
        const std::string script = HostPath(Path(u"check.py"));
        // The stream is a temporary, destroyed at the end of this statement, so the script is
        // flushed and closed before Python is started. In the script, optionxform=str keeps the
        // case of the keys and interpolation=None keeps a percent sign literal.
        std::ofstream(script)
            << "import configparser,sys\n"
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
        // A section or key that Python does not find raises an exception in the script and ends it
        // with a status other than 0, which is seen here even if the output were ignored.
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
    // Reads the raw value through the profile call instead of CFavoriteINIFileInfo, to pin the
    // stored form itself: "a" is 0061, "b" 0062 and "c" 0063.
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
    // Both sides must agree on being customised, and when they are, on the product as well. With
    // no product on either side the printer's own identifier is compared, so the same printer
    // fits, while a named product does not match that identifier.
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
        // Sets both values on every use, erasing the product when there is none, so that nothing
        // of the writer's model is left when the reader's is put in place.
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
        // The model is switched between writing and checking: the identity in the file is the
        // writer's, and the one it is compared with is taken from the reader's model.
        use(c.reader);
        EXPECT_EQ(CFavoriteINIFileInfo(&path, &m_model.data).CheckHeader(), c.fits);
    }
    // The files below carry no customisation identity, and a customised reader would refuse them
    // whatever their driver name.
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
        WriteBytes(path, Utf16File(u"[Header]\r\nModel Name=" + modelName +
                                   u"\r\nDRVVersion=99\r\nLang=7\r\nSel Name=0061\r\n"));
        EXPECT_EQ(CFavoriteINIFileInfo(&path, &m_model.data).CheckHeader(), fits) << WStringToUtf8(modelName);
    }
    const std::u16string missing = Path(u"none.vwk");
    EXPECT_FALSE(CFavoriteINIFileInfo(&missing, &m_model.data).CheckHeader());
}

TEST_F(FavoriteFileTest, ADriverNameOfFortyCharactersIsComparedWhole)
{
    // The sample's driver again under a long name, the printer on it.
    DWORD needed = 0;
    (void)GetPrinterDriverW(m_printer, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterDriverW(m_printer, nullptr, 3, buffer.data(), needed, &needed)) << GetLastError();
    // A copy of the structure alone: its string pointers still lead into `buffer`, which therefore
    // has to live until the driver has been added.
    DRIVER_INFO_3W driver = *reinterpret_cast<DRIVER_INFO_3W*>(buffer.data());
    std::u16string longName = u"PLV Aurora C4530 MFP with a long name 40";
    ASSERT_EQ(longName.size(), 40u);
    // The driver record here and the printer record below point at the characters of longName, so
    // the string must not be changed or moved while they are in use.
    driver.pName = longName.data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();
    (void)GetPrinterW(m_printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> printer(needed);
    ASSERT_TRUE(GetPrinterW(m_printer, 2, printer.data(), needed, &needed));
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(printer.data());
    info->pDriverName = longName.data();
    ASSERT_TRUE(SetPrinterW(m_printer, 2, printer.data(), 0)) << GetLastError();

    const std::u16string path = Path(u"long.vwk");
    // The whole name of 40 characters fits; its first 31 and a version with one character more do
    // not. A comparison that cut the names at a fixed shorter length would accept all three.
    for (const auto& [modelName, fits] : {std::pair{longName, true}, std::pair{longName.substr(0, 31), false},
                                          std::pair{longName + u"x", false}}) {
        WriteBytes(path, Utf16File(u"[Header]\r\nModel Name=" + modelName + u"\r\nSel Name=0061\r\n"));
        EXPECT_EQ(CFavoriteINIFileInfo(&path, &m_model.data).CheckHeader(), fits) << WStringToUtf8(modelName);
    }
    // Puts the printer back on its own driver, with the same buffer. The checks in the loop are
    // EXPECTs, so a mismatch there still reaches this line.
    info->pDriverName = m_driver.data();
    EXPECT_TRUE(SetPrinterW(m_printer, 2, printer.data(), 0));
}

TEST_F(FavoriteFileTest, DamagedFilesAreRefusedWholeOrReadWithoutWhatIsNoSetting)
{
    const std::u16string longValue(20000, u'x');
    std::u16string many;
    for (int i = 0; i < 500; ++i)
        many += u"[Unknown" + Utf8ToWString(std::to_string(i)) + u"]\r\nKeyword=1\r\n";
    struct CCase
    {
        const char* name;
        std::string bytes;
        bool read;
        // Compared, like leftOut, for rows that are read; a refused row has nothing more to check.
        CFavoriteSettings settings;
        std::vector<std::u16string> leftOut;
    };
    // A name that cannot be decoded refuses the whole file: "00610" is no multiple of four digits,
    // "006g" has a bad digit, and "0000" decodes to a lone NUL, an empty name. Below the header
    // the reader is lenient. A section with no pair gives neither a setting nor a report, the
    // first pair counts whatever its key, and a section that is no setting is reported in file
    // order.
    const CCase cases[] = {
        {"no Sel Name", Utf16File(u"[Header]\r\nModel Name=x\r\n[Copies]\r\nKeyword=2\r\n"), false, {}, {}},
        {"an odd Sel Name", File(u"[Copies]\r\nKeyword=2\r\n", u"00610"), false, {}, {}},
        {"a Sel Name with a letter that is no digit", File(u"", u"006g"), false, {}, {}},
        {"an empty Sel Name", File(u"", u""), false, {}, {}},
        {"a Sel Name of the empty name", File(u"", u"0000"), false, {}, {}},
        {"an empty section in the middle",
         File(u"[Copies]\r\nKeyword=2\r\n[MultipleUp]\r\n[PaperSize]\r\nKeyword=A3\r\n"),
         true,
         {{"Copies", u"2"}, {"PaperSize", u"A3"}},
         {}},
        {"a section without a line with =",
         File(u"[Copies]\r\njust text\r\n[PaperSize]\r\nKeyword=A3\r\n"),
         true,
         {{"PaperSize", u"A3"}},
         {}},
        {"the first pair whatever its key",
         File(u"[Copies]\r\nOther=4\r\nKeyword=5\r\n"),
         true,
         {{"Copies", u"4"}},
         {}},
        {"sections that are no settings",
         File(u"[Order]\r\nKeyword=0\r\n[Comment]\r\nKeyword=x\r\n[Gone]\r\nKeyword=1\r\n"
              u"[JobOwnerNamePassword_Admin]\r\nKeyword=secret\r\n[Copies]\r\nKeyword=2\r\n"),
         true,
         {{"Copies", u"2"}},
         {u"Order", u"Comment", u"Gone", u"JobOwnerNamePassword_Admin"}},
        {"500 sections", File(many + u"[Copies]\r\nKeyword=2\r\n"), true, {{"Copies", u"2"}}, {}},
        {"a value of 20000 characters",
         File(u"[UserText]\r\nKeyword=" + longValue + u"\r\n"),
         true,
         {{"UserText", longValue}},
         {}},
        {"an ANSI file",
         "[Header]\r\nModel Name=" + WStringToUtf8(m_driver) +
             "\r\nSel Name=0061\r\n[Copies]\r\nKeyword=2\r\n",
         true,
         {{"Copies", u"2"}},
         {}},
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
        // The table leaves this row's list empty instead of spelling out 500 names, so the count
        // is compared; it shows that a long list of sections is not cut.
        if (std::string(c.name) == "500 sections") {
            EXPECT_EQ(leftOut.size(), 500u);
            continue;
        }
        EXPECT_EQ(leftOut, c.leftOut);
    }
    // Bytes of no form at all, and a NUL among them: read or refused, never past a buffer.
    std::mt19937 random(110);
    std::string noise(4096, '\0');
    // The generator has a fixed seed, so the noise is the same on each run and a failure can be
    // repeated.
    for (char& b : noise) b = static_cast<char>(random());
    // The second input ends in a NUL unit and five more single bytes. That makes the file's length
    // odd, so its end does not divide into UTF-16 units. No result is asserted for either input;
    // the calls have to return.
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
    // The smaller of the box's limit and the store's 63 counts: 10 keeps 10 of the 80 characters,
    // no limit keeps 63, and 200 keeps 63 as well. An over-long name is cut and the file still
    // read, not refused.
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
    // The old content is no favourite file, so even a partial write would show in the comparison
    // below.
    WriteBytes(path, "earlier");
    CFavoriteEntry entry;
    entry.initialName = entry.name = u"Lines";
    // Copies can be written, the other two cannot: a line break would split the value over two
    // lines, and a leading blank would be lost when the line is read. One such value is enough to
    // stop the whole file, and both are named.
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
    // From here the values can all be written, so a failure comes from the target and not from the
    // content.
    entry.settings = {{"Copies", u"2"}};
    EXPECT_FALSE(Write(target, entry));
    EXPECT_EQ(ReadBytes(target), "earlier");
    // The one entry is the target itself; a temporary file left behind by the failed replacement
    // would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(HostPath(locked)), {}), 1) << "no new file";
    const std::u16string nowhere = std::u16string(kFolder) + u"\\missing\\fav.vwk";
    EXPECT_FALSE(Write(nowhere, entry));
    // A failed export must not create the missing folder either.
    EXPECT_FALSE(std::filesystem::exists(HostPath(std::u16string(kFolder) + u"\\missing")));
}

} // namespace
} // namespace Zqpf

namespace Zqpf {
namespace {

// The dialog description that ties the name box and the three buttons to their features, under the
// control names the tests hand to the button objects. Tests with rules of their own append them to
// this text, so that the controls stay described.
const std::string kEditLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Dialog: DLG_D048_EditSetting
{
    *EditBox: EDT_D048_FavoriteNameEdit
    {
        *Resource: RESDLL.Layouts.1203
        *Feature: FavoriteNameEdit
    }
    *PushButton: BTN_D048_FavoriteFileRead
    {
        *Resource: RESDLL.Layouts.1210
        *Feature: OpenFavoriteFileRead
    }
    *PushButton: BTN_D048_FavoriteFileSave
    {
        *Resource: RESDLL.Layouts.1211
        *Feature: OpenFavoriteFileSave
    }
    *PushButton: BTN_D048_FavoriteUp
    {
        *Resource: RESDLL.Layouts.1206
        *Feature: FavoriteUp
    }
}
)";

// The Import button over the dialog's working copy, the file dialog and the boxes answered as
// the user would.
class FavoriteImportTest : public FavoriteFileTest
{
protected:
    void SetUp() override
    {
        // The engine is in place before the base fixture runs, because the base already loads a
        // set of rules into the model.
        InstallConstraintEngine();
        FavoriteFileTest::SetUp();
        // Balanced by CoUninitialize in TearDown.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        (void)RegDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str());
        m_model.table.featureNames["Favorites"] = u"Favorite";
        m_model.table.options["IsFavoriteChanged"] = "True";
        m_model.table.options["FavoriteCurrentSelName"] = "";
        m_model.data.libraries["String"] = u"strings";
        m_model.Rules(kEditLayout);
        CUICmd_Favorite command(&m_model.data);
        // Gives the store a favourite called "Mine", the taken name that a later import collides
        // with.
        Save(command, u"Mine", u"");
    }
    void TearDown() override
    {
        CoUninitialize();
        FavoriteFileTest::TearDown();
    }
    // The file of a favourite with its settings lines; the customisation identity as the
    // printer's own.
    void MakeFile(const std::u16string& path, const std::u16string& name, const std::u16string& rest)
    {
        std::u16string id;
        CFavoriteINIFileInfo writer(&path, &m_model.data);
        // The identity is asked from the model as it is now, so a test that customises the driver
        // has to do so before it calls MakeFile; otherwise the header check would refuse the file.
        const std::u16string customize = writer.GetCustomizeID(id) ? u"CustomizeID=" + id + u"\r\n" : u"";
        // The CustomizeID line comes first so that it still falls into the header that File leaves
        // open. 0068 is "h", the comment the tests expect back.
        WriteBytes(path, File(customize + u"[Sel Comment]\r\nString1=0068\r\n" + rest, WStringToHex(name)));
    }
    // Import pressed with `answers` queued for the open dialog; the captions of the boxes shown.
    std::vector<std::u16string> Import(CFavoriteDataCache& cache, const std::vector<std::u16string>& answers,
                                       bool* result = nullptr)
    {
        // One answer is used per opening of the dialog. Once the queue is empty the dialog counts
        // as cancelled, which ends an import that keeps asking after refusals.
        for (const std::u16string& answer : answers) PlvQueueFileDialogAnswer({false, answer, 0});
        // The records pile up over the whole test, so only the boxes added after this point belong
        // to this import.
        const size_t before = PlvMessageBoxRecords().size();
        CButton_FavoriteFileRead button(nullptr, &m_model.data, nullptr, "BTN_D048_FavoriteFileRead", "",
                                        &cache);
        CMsgInfo message(WM_COMMAND, 0, 0, nullptr);
        const bool done = button.ImportFavorite(message);
        if (result) *result = done;
        std::vector<std::u16string> captions;
        const std::vector<PlvMessageBoxRecord> boxes = PlvMessageBoxRecords();
        for (size_t i = before; i < boxes.size(); ++i) {
            captions.push_back(boxes[i].caption);
            // Keeps the text of the last box. An import that shows none leaves the text of an
            // earlier one in place, so it is of use only after a box is known to have appeared.
            m_lastText = boxes[i].text;
        }
        return captions;
    }

    std::u16string m_lastText;
};

TEST_F(FavoriteImportTest, TheImportTriesTheValuesAgainstTheRulesAndPutsTheModelBack)
{
    struct CCase
    {
        const char* name;
        // Run after the model is reset and before the file is made, so its changes apply to both
        // the header and the pass.
        std::function<void()> prepare;
        std::u16string lines;
        std::vector<std::u16string> boxes;
        CFavoriteSettings settings;
        std::vector<std::u16string> listed; // texts the last box holds
    };
    const std::u16string a4 =
        u"[PaperSize]\r\nKeyword=A4\r\n[Copies]\r\nKeyword=2\r\n[MultipleUp]\r\nKeyword=2Up\r\n";
    // The lock row keeps 2Up as read although the model is locked to None. An A4 that came in the
    // file stays, but a paper the rules turn back to the default A4 drops out, leaving no
    // settings. 9Up is left out while Copies survives. In the header row the file sets
    // HFUserNameToPrint, yet the report names HFUserNamePosition and neither ends up in the
    // favourite.
    const CCase cases[] = {
        {"the rules leave it as it came",
         [] {},
         a4,
         {},
         {{"Copies", u"2"}, {"MultipleUp", u"2Up"}, {"PaperSize", u"A4"}},
         {}},
        {"a locked value",
         [this] {
             m_model.table.Lock("MultipleUp", "None");
             m_model.table.globals["*CustomizedDriver:"] = "True";
             m_model.Rules(kEditLayout);
         },
         a4,
         {u"Load Settings"},
         {{"Copies", u"2"}, {"MultipleUp", u"2Up"}, {"PaperSize", u"A4"}},
         {}},
        {"a rule that changes the paper",
         [this] {
             m_model.Rules(kEditLayout +
                           plvtest::RuleSet("open", {"LIST(DocProp:OPEN,SILENTCHANGE,PaperSize.A3,)"}));
         },
         a4,
         {u"Load Favorite"},
         {{"Copies", u"2"}, {"MultipleUp", u"2Up"}, {"PaperSize", u"A3"}},
         {u"PaperSize"}},
        {"a rule that changes the paper back to its default",
         [this] {
             m_model.Rules(kEditLayout +
                           plvtest::RuleSet("open", {"LIST(DocProp:OPEN,SILENTCHANGE,PaperSize.A4,)"}));
         },
         u"[PaperSize]\r\nKeyword=A3\r\n",
         {u"Load Favorite"},
         {},
         {u"PaperSize"}},
        {"a value the feature does not take",
         [this] { m_model.table.strictOptions = true; },
         u"[MultipleUp]\r\nKeyword=9Up\r\n[Copies]\r\nKeyword=2\r\n",
         {u"Load Favorite"},
         {{"Copies", u"2"}},
         {u"MultipleUp"}},
        {"a header setting that differs from the administrator's",
         [this] {
             Kept(m_model.table, "HFUserNameToPrint", {"Off", "On"}, "Off");
             Kept(m_model.table, "HFUserNamePosition", {"", "TopLeft"}, "");
             m_model.table.options["IsEnableChangeHF"] = "True";
             m_model.Rules(kEditLayout);
         },
         a4 + u"[HFUserNameToPrint]\r\nKeyword=On\r\n",
         {u"Load Favorite"},
         {{"Copies", u"2"}, {"MultipleUp", u"2Up"}, {"PaperSize", u"A4"}},
         {u"HFUserNamePosition"}},
        {"sections that are no settings",
         [] {},
         u"[Order]\r\nKeyword=0\r\n[Comment]\r\nKeyword=x\r\n[Copies]\r\nKeyword=2\r\n",
         {u"Load Favorite"},
         {{"Copies", u"2"}},
         {u"Order", u"Comment"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table drops the locks, globals and strict checking of the previous row. What SetUp
        // had put in and the import needs, such as the printer and the names, must then be set
        // again.
        m_model.table = CFavoritesTable();
        FillFavoriteModel(m_model.table);
        Kept(m_model.table, "UserText", {}, "");
        m_model.table.printer = m_printer;
        m_model.table.featureNames["Favorites"] = u"Favorite";
        m_model.table.options["IsFavoriteChanged"] = "True";
        m_model.Rules(kEditLayout);
        c.prepare();
        const std::u16string path = Path(u"import.vwk");
        MakeFile(path, u"Imported", c.lines);
        CFavoriteDataCache cache(&m_model.data);
        const size_t entries = cache.Entries().size();
        const UINT current = cache.GetCurrentIndex();
        // Taken after the preparation and the loading of the cache, so a difference found later
        // can come only from the import.
        const auto before = m_model.table.options;
        bool done = false;
        EXPECT_EQ(Import(cache, {path}, &done), c.boxes);
        EXPECT_TRUE(done);
        EXPECT_EQ(m_model.table.options, before) << "the model is put back";
        // An ASSERT, because the lines below take the last entry as the imported one.
        ASSERT_EQ(cache.Entries().size(), entries + 1);
        EXPECT_EQ(cache.GetCurrentIndex(), current) << "a free name leaves the current entry";
        const CFavoriteEntry& imported = *cache.Entries().back();
        EXPECT_EQ(imported.name, u"Imported");
        EXPECT_EQ(imported.comment, u"h");
        EXPECT_EQ(imported.settings, c.settings);
        for (const std::u16string& text : c.listed)
            EXPECT_NE(m_lastText.find(text), std::u16string::npos) << WStringToUtf8(m_lastText);
    }
}

TEST_F(FavoriteImportTest, AFileThatDoesNotFitIsRefusedAndATakenNameWaitsCurrentForAFreeOne)
{
    const std::u16string other = Path(u"other.vwk");
    // Refused by the header check, as the driver is another one.
    WriteBytes(other, Utf16File(u"[Header]\r\nModel Name=Another Driver\r\nSel Name=0061\r\n"));
    const std::u16string broken = Path(u"broken.vwk");
    // The header fits this printer, but the name cannot be decoded, so this file is refused by the
    // read. Both ways end in the same message.
    WriteBytes(broken, File(u"", u"00zz"));
    CFavoriteDataCache cache(&m_model.data);
    const size_t entries = cache.Entries().size();
    bool done = false;
    EXPECT_EQ(Import(cache, {other, broken}, &done),
              (std::vector<std::u16string>{u"File Not Usable", u"File Not Usable"}));
    EXPECT_TRUE(done) << "cancelled at last";
    EXPECT_NE(m_lastText.find(u"broken.vwk"), std::u16string::npos) << WStringToUtf8(m_lastText);
    // Two answered dialogs and a third that is cancelled.
    EXPECT_EQ(PlvFileDialogRecords().size(), 3u) << "the open dialog comes back after each refusal";
    EXPECT_EQ(cache.Entries().size(), entries) << "nothing is added";

    const std::u16string taken = Path(u"taken.vwk");
    MakeFile(taken, u"Mine", u"[Copies]\r\nKeyword=2\r\n");
    EXPECT_EQ(Import(cache, {taken}, &done), (std::vector<std::u16string>{u"Name in Use"}));
    EXPECT_FALSE(done) << "the focus went to the name box";
    ASSERT_EQ(cache.Entries().size(), entries + 1);
    // `entries` was the count before the import, so it is now the index of the entry added at the
    // end. With a free name the current index would not have moved.
    EXPECT_EQ(cache.GetCurrentIndex(), entries) << "the second entry of the name is current";
    EXPECT_EQ(cache.CurrentEntry()->settings, (CFavoriteSettings{{"Copies", u"2"}}));
    CButton_FavoriteUp up(nullptr, &m_model.data, nullptr, "BTN_D048_FavoriteUp", "", &cache);
    CMsgInfo click(WM_COMMAND, 0, 0, nullptr);
    (void)up.OnCommand(click);
    // Leaving the entry would leave two favourites of one name in the working copy, so the move is
    // held back while the names are equal.
    EXPECT_EQ(cache.GetCurrentIndex(), entries) << "Up does nothing until the name is free";
    cache.CurrentEntry()->name = u"Free";
    (void)up.OnCommand(click);
    // After the name has become free the same click moves one place up, from `entries` to `entries
    // - 1`.
    EXPECT_EQ(cache.GetCurrentIndex(), entries - 1);
}

TEST_F(FavoriteImportTest, ExportWritesTheCurrentFavouriteOrNothingAndSaysWhy)
{
    CFavoriteDataCache cache(&m_model.data);
    auto entry = std::make_unique<CFavoriteEntry>();
    entry->initialName = entry->name = u"  Two: A3/x  ";
    entry->comment = u"c";
    entry->settings = {{"Copies", u"2"}};
    cache.AddEntry(std::move(entry));
    // Export takes the current entry, and adding one does not select it.
    cache.SetCurrentIndex(static_cast<UINT>(cache.Entries().size() - 1));
    CButton_OpenFavoriteFileSave button(nullptr, &m_model.data, nullptr, "BTN_D048_FavoriteFileSave", "",
                                        &cache);
    const std::u16string path = Path(u"export.vwk");
    PlvQueueFileDialogAnswer({false, path, 0});
    ASSERT_TRUE(button.ExportFavorite());
    ASSERT_FALSE(PlvFileDialogRecords().empty());
    const PlvFileDialogRecord shown = PlvFileDialogRecords().back();
    // The cleaned name is a proposal for the dialog alone; the file read back below still holds
    // the name with its blanks, colon and slash.
    EXPECT_EQ(shown.defaultName, u"Two A3x");
    EXPECT_EQ(shown.title, u"Export");
    ASSERT_EQ(shown.filters.size(), 1u);
    // The pattern takes the place of "%s" in "Favorites (%s)" and is also passed by itself.
    EXPECT_EQ(shown.filters[0], (std::pair<std::u16string, std::u16string>{u"Favorites (*.vwk)", u"*.vwk"}));
    CFavoriteEntry back;
    ASSERT_TRUE(CFavoriteINIFileInfo(&path, &m_model.data).Read(back));
    EXPECT_EQ(back.name, u"  Two: A3/x  ");
    EXPECT_EQ(back.settings, (CFavoriteSettings{{"Copies", u"2"}}));

    // A value with a line break: named in the box, the earlier file kept.
    cache.CurrentEntry()->settings["UserText"] = u"two\r\nlines";
    const std::string earlier = ReadBytes(path);
    const size_t boxes = PlvMessageBoxRecords().size();
    PlvQueueFileDialogAnswer({false, path, 0});
    // The file exists by now, so the user is first asked about replacing it. That question and the
    // warning after it are the two boxes counted below.
    PlvQueueMessageBoxAnswer(IDYES); // replace the file
    EXPECT_FALSE(button.ExportFavorite());
    const std::vector<PlvMessageBoxRecord> shownBoxes = PlvMessageBoxRecords();
    ASSERT_EQ(shownBoxes.size(), boxes + 2);
    EXPECT_EQ(shownBoxes.back().caption, u"Favorite Not Exported");
    EXPECT_NE(shownBoxes.back().text.find(u"UserText"), std::u16string::npos)
        << WStringToUtf8(shownBoxes.back().text);
    // Even with the user's consent to replace it, the file keeps its content, since the favourite
    // could not be written whole.
    EXPECT_EQ(ReadBytes(path), earlier);
}

TEST_F(FavoriteImportTest, TheModelIsPutBackWhenThePassThrows)
{
    const std::u16string path = Path(u"throws.vwk");
    MakeFile(path, u"Thrown", u"[PaperSize]\r\nKeyword=A3\r\n[MultipleUp]\r\nKeyword=2Up\r\n");
    CFavoriteDataCache cache(&m_model.data);
    const size_t entries = cache.Entries().size();
    const auto before = m_model.table.options;
    // The model fails at the second value of the file the pass sets, after it changed the first.
    std::vector<std::string> set;
    // Counts the two values from the file and ignores other sets, including those that put earlier
    // values back. The exception is thrown at the second match, when the first value already
    // stands in the model, so there is really something to undo.
    m_model.table.beforeSet = [&set](const std::string& feature, const std::string& option) {
        if (!((feature == "PaperSize" && option == "A3") || (feature == "MultipleUp" && option == "2Up")))
            return;
        set.push_back(feature);
        if (set.size() == 2) throw std::runtime_error("the model failed");
    };
    EXPECT_THROW(Import(cache, {path}), std::runtime_error);
    // The hook holds a reference to the local `set`, so it is removed before that goes out of
    // scope.
    m_model.table.beforeSet = nullptr;
    EXPECT_EQ(set.size(), 2u) << "the first value was set before the failure";
    // Checked after the exception has passed through Import, so the restoring has to happen during
    // unwinding and not just on a normal return.
    EXPECT_EQ(m_model.table.options, before);
    EXPECT_EQ(cache.Entries().size(), entries) << "nothing is added";
}

TEST_F(FavoriteImportTest, AnImportReachesTheStoreOnOkWithoutTheSectionsThatAreNoSettings)
{
    const std::u16string path = Path(u"store.vwk");
    // "Order" and "Comment" are section names here that must not travel into the store as
    // settings; the value x differs from the real comment h, so a mix-up between the two would
    // show.
    MakeFile(path, u"Stored", u"[Order]\r\nKeyword=0\r\n[Comment]\r\nKeyword=x\r\n[Copies]\r\nKeyword=2\r\n");
    CFavoriteDataCache cache(&m_model.data);
    EXPECT_EQ(Import(cache, {path}), (std::vector<std::u16string>{u"Load Favorite"}));
    CFavoriteNames notKept;
    // Until the commit the import exists in the working copy alone; the checks below read the
    // store itself.
    ASSERT_TRUE(cache.Commit(notKept));
    EXPECT_TRUE(OrdersWhole(m_path));
    CUICmd_Favorite command(&m_model.data);
    std::u16string comment;
    ASSERT_TRUE(command.ReadComment(u"Stored", comment));
    EXPECT_EQ(comment, u"h") << "the file's comment, not its section \"Comment\"";
    // The store keys a favourite by the hexadecimal form of its name, as the file's header does.
    const CKeyValues stored = ReadStore(m_path)[WStringToHex(u"Stored")];
    EXPECT_EQ(stored.at(u"Copies"), u"2");
}

} // namespace
} // namespace Zqpf
