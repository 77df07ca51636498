// The string helpers: the code-page conversions and the two DEVMODE forms.
#include "ddmif/strings/ddm_strings.h"

#include "platform/codepage.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a wide record followed by `extra` private bytes. Its device name differs from the one the
// tests pass in, so a conversion that kept the record's own name would be noticed.
std::vector<BYTE> WideDevmode(WORD extra, const std::u16string& formName)
{
    std::vector<BYTE> bytes(sizeof(DEVMODEW) + extra, 0);
    DEVMODEW dm{};
    std::memcpy(dm.dmDeviceName, u"Name in the record", 18 * 2);
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmDriverVersion = 0x0603;
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmDriverExtra = extra;
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES;
    dm.dmOrientation = 2;
    dm.dmPaperSize = DMPAPER_A5;
    dm.dmCopies = 3;
    dm.dmColor = 2;
    dm.dmDuplex = 3;
    dm.dmCollate = 1;
    dm.dmYResolution = 600;
    // dmNup shares its storage with dmDisplayFlags, the member the conversion copies; the test
    // therefore looks for this 4 in dmDisplayFlags.
    dm.dmNup = 4;
    dm.dmMediaType = 257;
    dm.dmICMIntent = 2;
    dm.dmPanningWidth = 99; // not in the ANSI record's copy
    // At most 31 characters, so the field's last one keeps the zero from the initialiser and ends
    // the name.
    std::memcpy(dm.dmFormName, formName.data(), std::min<size_t>(formName.size(), 31) * 2);
    std::memcpy(bytes.data(), &dm, sizeof(dm));
    // Gives 1, 8, 15 and so on, cut to a byte. The 40 values used in the first test all differ, so
    // a copy from a shifted offset would not compare equal.
    for (WORD i = 0; i < extra; ++i) bytes[sizeof(DEVMODEW) + i] = BYTE(i * 7 + 1);
    return bytes;
}

// Takes one record to the ANSI form and back, checking fields, names and private bytes at each
// stage.
TEST(DevmodeForms, ConvertTheFieldsAndThePrivatePart)
{
    // One byte below the wide public part gives 0, the exact size gives 156, and 100 private bytes
    // are carried over in full: 320 - 64 = 256.
    EXPECT_EQ(plvddm::AnsiDevmodeSize(219), 0u);
    EXPECT_EQ(plvddm::AnsiDevmodeSize(220), 156u);
    EXPECT_EQ(plvddm::AnsiDevmodeSize(220 + 100), 256u);

    const std::vector<BYTE> wide = WideDevmode(40, u"A5 Special");
    // 260 - 64 = 196 bytes. The 0xEE filling makes any byte the conversion fails to write differ
    // from the expected values.
    std::vector<BYTE> ansi(wide.size() - 64, 0xEE);
    ASSERT_EQ(plvddm::DevmodeWideToAnsi("PLV Aurora C4530 MFP", wide.data(), ansi.data(), DWORD(wide.size())), 1);
    DEVMODEA a;
    std::memcpy(&a, ansi.data(), sizeof(a));
    EXPECT_EQ(a.dmSize, 156);
    EXPECT_EQ(a.dmDriverExtra, 40);
    EXPECT_STREQ(reinterpret_cast<const char*>(a.dmDeviceName), "PLV Aurora C4530 MFP");
    EXPECT_STREQ(reinterpret_cast<const char*>(a.dmFormName), "A5 Special");
    EXPECT_EQ(a.dmPaperSize, DMPAPER_A5);
    EXPECT_EQ(a.dmCopies, 3);
    EXPECT_EQ(a.dmDisplayFlags, 4u);
    EXPECT_EQ(a.dmMediaType, 257u);
    // The source held 99 and the buffer 0xEE, so a zero here shows that the field was written from
    // the cleared local record and not copied.
    EXPECT_EQ(a.dmPanningWidth, 0u);
    EXPECT_EQ(std::vector<BYTE>(ansi.begin() + 156, ansi.end()), std::vector<BYTE>(wide.begin() + 220, wide.end()));

    std::vector<BYTE> back(wide.size(), 0xEE);
    // The way back starts from the ANSI bytes just produced, so it also depends on the first
    // conversion having set dmSize and dmDriverExtra correctly.
    ASSERT_EQ(plvddm::DevmodeAnsiToWide("PLV Aurora C4530 MFP", ansi.data(), back.data(), DWORD(back.size())), 1);
    DEVMODEW w;
    std::memcpy(&w, back.data(), sizeof(w));
    EXPECT_EQ(std::u16string(w.dmDeviceName), u"PLV Aurora C4530 MFP");
    EXPECT_EQ(std::u16string(w.dmFormName), u"A5 Special");
    EXPECT_EQ(w.dmSize, 220);
    EXPECT_EQ(w.dmYResolution, 600);
    EXPECT_EQ(w.dmICMIntent, 2u);
    EXPECT_EQ(w.dmPanningWidth, 0u);
    EXPECT_EQ(std::vector<BYTE>(back.begin() + 220, back.end()), std::vector<BYTE>(wide.begin() + 220, wide.end()));
}

// First checks that overlong names are cut and the conversion still succeeds, then that records
// whose sizes disagree with the session's are refused in both directions.
TEST(DevmodeForms, CutLongNamesAndRefuseSizesThatDisagree)
{
    const std::u16string forty = u"0123456789012345678901234567890123456789";
    std::vector<BYTE> wide = WideDevmode(8, forty);
    DEVMODEW dm;
    std::memcpy(&dm, wide.data(), sizeof(dm));
    std::memcpy(dm.dmFormName, forty.data(), 31 * 2); // the record's field holds 32 at most
    std::memcpy(wide.data(), &dm, sizeof(dm));
    std::vector<BYTE> ansi(wide.size() - 64, 0);
    // Longer than the 32-byte field, so 31 characters and a NUL should remain.
    const std::string longName(40, 'P');
    ASSERT_EQ(plvddm::DevmodeWideToAnsi(longName.c_str(), wide.data(), ansi.data(), DWORD(wide.size())), 1);
    DEVMODEA a;
    std::memcpy(&a, ansi.data(), sizeof(a));
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(a.dmFormName)), 31u);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(a.dmDeviceName)), 31u);

    // A private part that claims more (or fewer) bytes than the session's DEVMODE has.
    struct CCase
    {
        const char* name;
        WORD size;
        WORD extra;
    };
    // The true record is 220 + 8 = 228 bytes. The first two cases add up to 229 and 227, and the
    // third fails on its public size alone.
    for (const CCase& c : {CCase{"one more private byte", 220, 9}, CCase{"one fewer", 220, 7},
                           CCase{"another public size", 188, 8}}) {
        std::vector<BYTE> bad = wide;
        // dmSize lies at 68 in the wide record, after a 64-byte name and two version WORDs, and
        // dmDriverExtra follows at 70.
        std::memcpy(bad.data() + 68, &c.size, 2);
        std::memcpy(bad.data() + 70, &c.extra, 2);
        EXPECT_EQ(plvddm::DevmodeWideToAnsi("P", bad.data(), ansi.data(), DWORD(wide.size())), 0) << c.name;
        std::vector<BYTE> badAnsi = ansi;
        // The ANSI counterpart of each case: 156 keeps the public size valid so that only the
        // private size disagrees, while 124 is refused as a public size.
        const WORD ansiSize = WORD(c.size == 220 ? 156 : 124);
        // The same two members lie at 36 and 38 here, because the ANSI name takes 32 bytes instead
        // of 64.
        std::memcpy(badAnsi.data() + 36, &ansiSize, 2);
        std::memcpy(badAnsi.data() + 38, &c.extra, 2);
        std::vector<BYTE> out(wide.size(), 0);
        EXPECT_EQ(plvddm::DevmodeAnsiToWide("P", badAnsi.data(), out.data(), DWORD(out.size())), 0) << c.name;
    }
    EXPECT_EQ(plvddm::DevmodeWideToAnsi(nullptr, wide.data(), ansi.data(), DWORD(wide.size())), 0);
    EXPECT_EQ(plvddm::DevmodeAnsiToWide("P", nullptr, wide.data(), DWORD(wide.size())), 0);
}

// The pages are named explicitly in the conversions, so the expected bytes do not depend on the
// system's ANSI page.
TEST(CodePageStrings, ConvertInTheResolvedPage)
{
    EXPECT_EQ(plvddm::ResolveCodePage(0), GetACP());
    EXPECT_EQ(plvddm::ResolveCodePage(936), 936u);
    // A number the system does not know falls back to the ANSI page instead of failing.
    EXPECT_EQ(plvddm::ResolveCodePage(12345), GetACP());

    WCHAR* wide = nullptr;
    int length = -1;
    // The byte 0xFC is the u with diaeresis in page 1252. The escape ends there because the
    // following l is not a hexadecimal digit.
    ASSERT_EQ(plvddm::WidenString("M\xFCller", &wide, &length, 1252), 1);
    EXPECT_EQ(std::u16string(wide), u"M\u00FCller");
    EXPECT_EQ(length, 6);
    char* narrow = nullptr;
    ASSERT_EQ(plvddm::NarrowString(wide, &narrow, &length, 1252), 1);
    EXPECT_STREQ(narrow, "M\xFCller");
    delete[] narrow;
    delete[] wide;

    // No default character: a character the page lacks fails the narrowing.
    narrow = nullptr;
    // Page 1252 has no such character, so the call returns before allocating, and `narrow` must
    // still be the null set above.
    EXPECT_EQ(plvddm::NarrowString(u"\u4E2D", &narrow, &length, 1252), 0);
    EXPECT_EQ(narrow, nullptr);
    ASSERT_EQ(plvddm::NarrowString(u"\u4E2D", &narrow, &length, 936), 1);
    // The length counts bytes, not characters: this one character takes two bytes in page 936.
    EXPECT_EQ(length, 2);
    delete[] narrow;
    // Null arguments are refused before any conversion, whether it is the text or the result
    // pointer that is missing.
    EXPECT_EQ(plvddm::WidenString(nullptr, &wide, &length, 0), 0);
    EXPECT_EQ(plvddm::NarrowString(u"x", nullptr, &length, 0), 0);
}

} // namespace
