/*
 * Exercises the option table of a printer core and the settings object built on it: resolving
 * conflicting selections, laying out and verifying the core part of a DEVMODE, and looking up font
 * substitutions. SmallTable supplies the features and constraints that the settings tests share. A
 * typical DEVMODE test makes a CCoreSettings over that table, lets NewDevmode build a buffer with
 * default selections, calls GetOption or SetOptions on it, and then compares raw bytes or the
 * selection read back. The buffer has to be built with the PartSize of the same settings, because
 * the plug-in part starts where the core part ends.
 */
#include "host/printcore/CCoreSettings.h"

#include "host/printcore/devmode_buffer.h"

#include "framework/settings/private_part.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using plvcore::CCoreConstraint;
using plvcore::CCoreFeature;
using plvcore::CCoreOptionTable;
using plvcore::CCoreSettings;
using plvcore::CSelection;

// Four features: Paper A4 A3 B5, Tray Auto T1 T2, Duplex None Long, Media Plain Film (defaults
// first). Tray 1 takes no A3; only tray 1 feeds B5; film is printed on one side only, and no
// duplex option at all suits it.
enum : WORD
{
    // The values are positions in SmallTable's feature list. They index a CSelection and also the
    // option words in the DEVMODE, so the enum and the list must keep the same order.
    kPaper,
    kTray,
    kDuplex,
    kMedia
};
std::unique_ptr<CCoreOptionTable> SmallTable()
{
    std::vector<CCoreFeature> features{
        {"Paper", "Paper", {{"A4", ""}, {"A3", ""}, {"B5", ""}}, 0},
        {"Tray", "Tray", {{"Auto", ""}, {"T1", ""}, {"T2", ""}}, 0},
        {"Duplex", "", {{"None", ""}, {"Long", ""}}, 0},
        {"Media", "", {{"Plain", ""}, {"Film", ""}}, 0},
    };
    // A constraint names one feature and option, then the feature and option it excludes: {kTray,
    // 1, kPaper, 1} bars T1 with A3. B5 is barred with Auto and with T2, which leaves T1 as its
    // one tray. Film is barred with both duplex options, which gives the tests a conflict that no
    // duplex choice can clear.
    std::vector<CCoreConstraint> constraints{
        {kTray, 1, kPaper, 1},   {kTray, 0, kPaper, 2},   {kTray, 2, kPaper, 2},
        {kMedia, 1, kDuplex, 1}, {kMedia, 1, kDuplex, 0},
    };
    return std::make_unique<CCoreOptionTable>(std::move(features), std::move(constraints));
}

// Features named in the priority list keep their option, and the less important side of a conflict
// moves: first to its default, then to the first option that fits. With B5 and Auto, {2, 0, 0, 0},
// the tray's default is itself barred, so the tray becomes T1 and the result is {2, 1, 0, 0}. If
// nothing fits, the option stays as it was and the conflict is reported as remaining.
TEST(CCoreOptionTableTest, ResolvesConflictsInTheOrderOfImportance)
{
    struct Row
    {
        const char* name;
        CSelection start;
        // Feature indices, most important first. The list may be partial or empty.
        std::vector<size_t> priority;
        CSelection expected;
        // Expected return value: true only if some option was altered. An unresolvable conflict
        // therefore gives changed false with remaining true.
        bool changed;
        bool remaining;
    };
    const Row rows[] = {
        {"nothing to resolve", {0, 0, 0, 0}, {}, {0, 0, 0, 0}, false, false},
        {"the paper is more important: the tray goes back to its default",
         {1, 1, 0, 0},
         {kPaper},
         {1, 0, 0, 0},
         true,
         false},
        {"the tray is more important: the paper goes back to its default",
         {1, 1, 0, 0},
         {kTray},
         {0, 1, 0, 0},
         true,
         false},
        {"the default conflicts too: the first option that fits",
         {2, 0, 0, 0},
         {kPaper},
         {2, 1, 0, 0},
         true,
         false},
        {"features not named follow in table order", {1, 1, 0, 0}, {}, {1, 0, 0, 0}, true, false},
        {"no option fits: the feature keeps its own", {0, 0, 1, 1}, {kMedia}, {0, 0, 1, 1}, false, true},
        {"the less important side can change instead", {0, 0, 1, 1}, {kDuplex}, {0, 0, 1, 0}, true, false},
    };
    const auto table = SmallTable();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSelection selection = row.start;
        // Starts as the opposite of the expected value, so the check below fails if the call
        // leaves the flag unwritten.
        bool remaining = !row.remaining;
        EXPECT_EQ(table->ResolveConflicts(selection, row.priority, remaining), row.changed);
        EXPECT_EQ(selection, row.expected);
        EXPECT_EQ(remaining, row.remaining);
        const CSelection defaults{0, 0, 0, 0};
        // In these rows the all-default start is the one without a conflict, so comparing with the
        // defaults is enough. A new row with a different start that is free of conflicts would
        // need its own expected value here.
        EXPECT_EQ(table->HasConflicts(row.start), row.start != defaults);
    }
}

// Two tables built from the same data must agree on the checksum, and a single changed option
// keyword must alter it. The settings rely on this to recognise a DEVMODE part written for another
// table.
TEST(CCoreOptionTableTest, ItsChecksumTellsTablesApart)
{
    const auto a = SmallTable();
    const auto b = SmallTable();
    EXPECT_EQ(a->Checksum(), b->Checksum());
    // The two tables have the same shape and differ only in the second option, A3 against A5, so
    // counts alone could not tell them apart.
    std::vector<CCoreFeature> renamed{{"Paper", "", {{"A4", ""}, {"A3", ""}}, 0}};
    std::vector<CCoreFeature> other{{"Paper", "", {{"A4", ""}, {"A5", ""}}, 0}};
    EXPECT_NE(CCoreOptionTable(std::move(renamed), {}).Checksum(),
              CCoreOptionTable(std::move(other), {}).Checksum());
    // The keyword lists end with a null pointer, one place after the last entry: index 4 for four
    // features, index 3 for three trays. Lookups are case-sensitive, so "paper" gives -1.
    EXPECT_STREQ(a->FeatureKeywords()[3], "Media");
    EXPECT_EQ(a->FeatureKeywords()[4], nullptr);
    EXPECT_STREQ(a->OptionKeywords(kTray)[2], "T2");
    EXPECT_EQ(a->OptionKeywords(kTray)[3], nullptr);
    EXPECT_EQ(a->FindFeature("paper"), -1);
    EXPECT_EQ(a->FindOption(kPaper, "B5"), 2);
}

// Puts a WORD together from two bytes, low byte first, so the offset needs no alignment: 0x18
// followed by 0x00 reads as 24. The caller must keep at + 1 inside the vector, as nothing checks
// it.
WORD Word(const std::vector<BYTE>& bytes, size_t at)
{
    return static_cast<WORD>(bytes[at] | (bytes[at + 1] << 8));
}

// A DEVMODE of the host's shape for `settings`: public part, core part with the defaults, and
// a plug-in part of 64 bytes with its signature.
std::vector<BYTE> NewDevmode(const CCoreSettings& settings)
{
    // PartSize reserves the room that WriteDefaultPart fills next. The checks in this function are
    // EXPECT, not ASSERT, because the fatal form needs a function that returns void.
    std::vector<BYTE> bytes = plvcore::MakeDevmodeBuffer(u"Test", settings.PartSize(), 64);
    EXPECT_EQ(settings.WriteDefaultPart(reinterpret_cast<DEVMODEW*>(bytes.data()),
                                        static_cast<DWORD>(bytes.size())),
              S_OK);
    const DWORD signature = Zqpf::kPrivatePartSignature;
    // The signature belongs at byte 4 of the plug-in part, which begins right after the core part.
    std::memcpy(bytes.data() + sizeof(DEVMODEW) + settings.PartSize() + 4, &signature, 4);
    return bytes;
}

// The core's part lies right after the public part with its size word where the plug-ins look
// for it (offset 8 under Unidrv, 114 under PostScript), so the plug-in finds its part after it.
TEST(CCoreSettingsTest, LaysOutTheCorePartWhereThePlugInsLookForItsSize)
{
    struct Row
    {
        const char* name;
        plvcore::CCorePartLayout layout;
        LONG coreKind;
        const char* signature;
        // Both offsets count from the start of the core part, not from the start of the DEVMODE.
        size_t sizeAt;
        size_t indicesAt;
    };
    const Row rows[] = {
        {"Unidrv", plvcore::kUnidrvCorePart, 0, "UNCP", 8, 16},
        {"PostScript", plvcore::kPostScriptCorePart, 1, "PSCP", 114, 116},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CCoreSettings settings(SmallTable(), row.layout, {}, {});
        // Four features take 2 bytes each, and the end is rounded up to a multiple of 4. Unidrv
        // gives 16 + 8 = 24 and PostScript 116 + 8 = 124, both already multiples.
        EXPECT_EQ(settings.PartSize(), (row.indicesAt + 8 + 3) / 4 * 4);
        std::vector<BYTE> bytes = NewDevmode(settings);
        const size_t part = sizeof(DEVMODEW);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + part), 4), row.signature);
        EXPECT_EQ(Word(bytes, part + row.sizeAt), settings.PartSize());
        for (size_t f = 0; f < 4; ++f) EXPECT_EQ(Word(bytes, part + row.indicesAt + 2 * f), 0u);
        // The plug-in side finds its part on its own, knowing only the core kind. Its answer must
        // match the position worked out from PartSize, or the two sides disagree about the layout.
        BYTE* plugIn = Zqpf::GetPluginPrivatePart(reinterpret_cast<DEVMODEW*>(bytes.data()),
                                                  static_cast<DWORD>(bytes.size()), row.coreKind);
        EXPECT_EQ(plugIn, bytes.data() + part + settings.PartSize());

        const PRINT_FEATURE_OPTION pair{"Tray", "T2"};
        ASSERT_EQ(settings.SetOptions(reinterpret_cast<DEVMODEW*>(bytes.data()),
                                      static_cast<DWORD>(bytes.size()), FALSE, &pair, 1, nullptr, nullptr),
                  S_OK);
        // T2 is the third tray, so its index 2 is expected in the tray's word.
        EXPECT_EQ(Word(bytes, part + row.indicesAt + 2 * kTray), 2u);
    }
}

// A part that is not this core's, or that does not fit its DEVMODE, is refused whole: nothing is
// read from it, nothing written to it.
TEST(CCoreSettingsTest, RefusesAPartItDidNotWrite)
{
    CCoreSettings settings(SmallTable(), plvcore::kUnidrvCorePart, {}, {});
    const size_t part = sizeof(DEVMODEW);
    struct Row
    {
        const char* name;
        // Offset from the start of the whole buffer. Zero means that no byte is changed and only
        // the cut applies.
        size_t at;
        BYTE value;
        DWORD cut; // bytes taken off the buffer size given
    };
    const Row rows[] = {
        {"another signature", part + 0, 'X', 0},
        {"another version", part + 4, 2, 0},
        {"another size", part + 8, 0xF0, 0},
        {"another feature count", part + 10, 5, 0},
        {"another table", part + 12, 0x55, 0},
        {"an option index out of range", part + 16 + 2 * kTray, 3, 0},
        {"a driver extra too short for the part", offsetof(DEVMODEW, dmDriverExtra), 8, 0},
        {"a driver extra beyond the buffer", offsetof(DEVMODEW, dmDriverExtra), 0xFF, 0},
        {"a public part shorter than its sizes", offsetof(DEVMODEW, dmSize), 10, 0},
        {"a buffer that ends inside the part", 0, 0, 70},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<BYTE> bytes = NewDevmode(settings);
        // One damaged byte is enough for most rows. For example, the tray index becomes 3 where 0
        // to 2 are valid, and a driver extra of 8 cannot hold the 24-byte core part.
        if (row.at) {
            bytes[row.at] = row.value;
            // dmSize is a WORD, so its high byte is cleared as well and the size reads exactly 10.
            if (row.at == offsetof(DEVMODEW, dmSize)) bytes[row.at + 1] = 0;
        }
        // Taken after the damage, so the comparison at the end shows only what the calls
        // themselves did.
        const std::vector<BYTE> before = bytes;
        // Only the size passed in shrinks; the memory stays whole. Core and plug-in parts take 24
        // + 64 = 88 bytes, and a cut of 70 leaves 18, which ends inside the core part.
        const DWORD size = static_cast<DWORD>(bytes.size()) - row.cut;
        DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
        const char* option = nullptr;
        EXPECT_EQ(settings.GetOption(dm, size, "Tray", &option), E_INVALIDARG);
        const PRINT_FEATURE_OPTION pair{"Tray", "T1"};
        // One pair applied would store 1, so a remaining 9 shows that a refused call leaves the
        // output alone.
        DWORD written = 9;
        EXPECT_EQ(settings.SetOptions(dm, size, TRUE, &pair, 1, &written, nullptr), E_INVALIDARG);
        EXPECT_EQ(written, 9u);
        EXPECT_EQ(bytes, before);
    }
    const char* option = nullptr;
    EXPECT_EQ(settings.GetOption(nullptr, 10, "Tray", &option), E_INVALIDARG) << "no DEVMODE, yet a size";
    std::vector<BYTE> bytes = NewDevmode(settings);
    // 60 bytes do not even cover the device name at the start of a DEVMODEW, which takes 32 units
    // of 2 bytes.
    EXPECT_EQ(settings.GetOption(reinterpret_cast<DEVMODEW*>(bytes.data()), 60, "Tray", &option),
              E_INVALIDARG);
}

// Later pairs outrank earlier ones. T1 then A3 keeps A3 and returns the tray to Auto, while A3
// then T1 keeps T1 and returns the paper to A4. A conflict that remains is still S_OK: the options
// are stored and only the result code tells the caller.
TEST(CCoreSettingsTest, SetsPairsAndReportsWhatItDidAboutConflicts)
{
    CCoreSettings settings(SmallTable(), plvcore::kUnidrvCorePart, {}, {});
    struct Row
    {
        const char* name;
        BOOL resolve;
        std::vector<PRINT_FEATURE_OPTION> pairs;
        CSelection expected;
        DWORD result;
    };
    const Row rows[] = {
        {"no conflict",
         TRUE,
         {{"Paper", "A3"}, {"Duplex", "Long"}},
         {1, 0, 1, 0},
         SETOPTIONS_RESULT_NO_CONFLICT},
        {"a conflict resolved",
         TRUE,
         {{"Tray", "T1"}, {"Paper", "A3"}},
         {1, 0, 0, 0},
         SETOPTIONS_RESULT_CONFLICT_RESOLVED},
        {"the last pair is the most important",
         TRUE,
         {{"Paper", "A3"}, {"Tray", "T1"}},
         {0, 1, 0, 0},
         SETOPTIONS_RESULT_CONFLICT_RESOLVED},
        {"a later pair for the same feature wins",
         TRUE,
         {{"Paper", "A3"}, {"Paper", "B5"}},
         {2, 1, 0, 0},
         SETOPTIONS_RESULT_CONFLICT_RESOLVED},
        {"a conflict left without the flag",
         FALSE,
         {{"Tray", "T1"}, {"Paper", "A3"}},
         {1, 1, 0, 0},
         SETOPTIONS_RESULT_CONFLICT_REMAINED},
        {"a conflict that cannot be resolved",
         TRUE,
         {{"Media", "Film"}},
         {0, 0, 0, 1},
         SETOPTIONS_RESULT_CONFLICT_REMAINED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<BYTE> bytes = NewDevmode(settings);
        DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
        const DWORD size = static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        DWORD result = 99;
        ASSERT_EQ(settings.SetOptions(dm, size, row.resolve, row.pairs.data(),
                                      static_cast<DWORD>(row.pairs.size()), &written, &result),
                  S_OK);
        // Counts the pairs accepted, not the options that survive. It is 2 even when resolving
        // undoes one pair or when a later pair replaces an earlier one.
        EXPECT_EQ(written, row.pairs.size());
        EXPECT_EQ(result, row.result);
        CSelection selection;
        // Reads the stored part back, so the check covers what reached the DEVMODE and not just
        // what the call reported.
        ASSERT_TRUE(settings.ReadSelection(dm, size, selection));
        EXPECT_EQ(selection, row.expected);
    }
}

// The first three lists begin with a valid pair. The unchanged bytes show that A3 is not stored
// before the bad second pair is found, so SetOptions must check the whole list before it writes.
TEST(CCoreSettingsTest, ABadPairChangesNothing)
{
    CCoreSettings settings(SmallTable(), plvcore::kUnidrvCorePart, {}, {});
    std::vector<BYTE> bytes = NewDevmode(settings);
    const std::vector<BYTE> before = bytes;
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    const DWORD size = static_cast<DWORD>(bytes.size());
    const std::vector<std::vector<PRINT_FEATURE_OPTION>> bad{
        {{"Paper", "A3"}, {"Paper", "Letter"}},
        {{"Paper", "A3"}, {"Colour", "Mono"}},
        {{"Paper", "A3"}, {nullptr, "A4"}},
        {{"Paper", nullptr}},
    };
    for (const auto& pairs : bad) {
        DWORD written = 7;
        DWORD result = 7;
        EXPECT_EQ(settings.SetOptions(dm, size, TRUE, pairs.data(), static_cast<DWORD>(pairs.size()),
                                      &written, &result),
                  E_INVALIDARG);
        EXPECT_EQ(written, 7u);
        EXPECT_EQ(result, 7u);
        EXPECT_EQ(bytes, before);
    }
    // A null array is refused when the count is 1 but accepted when it is 0, where the call
    // succeeds and reports no pairs written.
    EXPECT_EQ(settings.SetOptions(dm, size, TRUE, nullptr, 1, nullptr, nullptr), E_INVALIDARG);
    DWORD written = 7;
    EXPECT_EQ(settings.SetOptions(dm, size, FALSE, nullptr, 0, &written, nullptr), S_OK);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(bytes, before);
}

// Without a DEVMODE the core's current settings answer: its own, or the DEVMODE the host binds.
TEST(CCoreSettingsTest, TheCurrentSettingsAreItsOwnOrTheBoundDevmode)
{
    CCoreSettings settings(SmallTable(), plvcore::kPostScriptCorePart, {}, {});
    const char* option = nullptr;
    ASSERT_EQ(settings.GetOption(nullptr, 0, "Tray", &option), S_OK);
    EXPECT_STREQ(option, "Auto");
    const PRINT_FEATURE_OPTION pair{"Tray", "T2"};
    ASSERT_EQ(settings.SetOptions(nullptr, 0, TRUE, &pair, 1, nullptr, nullptr), S_OK);
    ASSERT_EQ(settings.GetOption(nullptr, 0, "Tray", &option), S_OK);
    EXPECT_STREQ(option, "T2");

    // NewDevmode writes the defaults, not the current settings, so this buffer has Auto while the
    // object's own tray is T2. That difference shows which of the two answers below.
    std::vector<BYTE> bytes = NewDevmode(settings);
    // The object works directly on the caller's memory, as the byte checks below show. The vector
    // must not be resized or destroyed while it is bound.
    settings.BindCurrentDevmode(reinterpret_cast<DEVMODEW*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    ASSERT_EQ(settings.GetOption(nullptr, 0, "Tray", &option), S_OK);
    EXPECT_STREQ(option, "Auto");
    const PRINT_FEATURE_OPTION paper{"Paper", "B5"};
    ASSERT_EQ(settings.SetOptions(nullptr, 0, TRUE, &paper, 1, nullptr, nullptr), S_OK);
    EXPECT_EQ(Word(bytes, sizeof(DEVMODEW) + 116 + 2 * kPaper), 2u) << "written into the bound DEVMODE";
    EXPECT_EQ(Word(bytes, sizeof(DEVMODEW) + 116 + 2 * kTray), 1u) << "B5 comes from tray 1 only";

    // Unbinding uncovers the object's own selection, which the changes made to the bound DEVMODE
    // did not touch.
    settings.BindCurrentDevmode(nullptr, 0);
    ASSERT_EQ(settings.GetOption(nullptr, 0, "Tray", &option), S_OK);
    EXPECT_STREQ(option, "T2") << "its own settings again";
    EXPECT_EQ(settings.GetOption(nullptr, 0, "Nothing", &option), E_INVALIDARG);
    EXPECT_EQ(settings.GetOption(nullptr, 0, nullptr, &option), E_INVALIDARG);
    EXPECT_EQ(settings.GetOption(nullptr, 0, "Tray", nullptr), E_INVALIDARG);
}

// The counts leave out the terminating null pointer. Names must match in case here too, so "media"
// is refused.
TEST(CCoreSettingsTest, EnumeratesFeaturesAndOptions)
{
    CCoreSettings settings(SmallTable(), plvcore::kUnidrvCorePart, {}, {});
    LPCSTR* list = nullptr;
    DWORD count = 0;
    ASSERT_EQ(settings.EnumFeatures(&list, &count), S_OK);
    EXPECT_EQ(count, 4u);
    EXPECT_STREQ(list[0], "Paper");
    ASSERT_EQ(settings.EnumOptions("Media", &list, &count), S_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_STREQ(list[1], "Film");
    EXPECT_EQ(settings.EnumOptions("media", &list, &count), E_INVALIDARG);
    EXPECT_EQ(settings.EnumFeatures(nullptr, &count), E_INVALIDARG);
}

TEST(CCoreSettingsTest, SubstitutesOnlyTheDeviceFontsThePrinterHas)
{
    // The first list maps TrueType fonts to device fonts; the second names the device fonts the
    // printer has. A new substitute must come from the second list, so Courier is accepted and
    // Optima refused.
    CCoreSettings settings(SmallTable(), plvcore::kUnidrvCorePart, {{u"Arial", u"Helvetica"}},
                           {u"Helvetica", u"Courier"});
    LPCWSTR device = nullptr;
    ASSERT_EQ(settings.GetFontSubstitution(u"Arial", &device), S_OK);
    EXPECT_EQ(std::u16string(device), u"Helvetica");
    ASSERT_EQ(settings.GetFontSubstitution(u"Verdana", &device), S_OK);
    EXPECT_EQ(std::u16string(device), u"") << "no substitute: the TrueType font is sent";
    EXPECT_EQ(settings.SetFontSubstitution(u"Verdana", u"Optima"), E_INVALIDARG)
        << "the printer has no Optima";
    ASSERT_EQ(settings.SetFontSubstitution(u"Verdana", u"Courier"), S_OK);
    ASSERT_EQ(settings.GetFontSubstitution(u"Verdana", &device), S_OK);
    EXPECT_EQ(std::u16string(device), u"Courier");
    // A null device font removes the substitution. It is not treated as an error.
    ASSERT_EQ(settings.SetFontSubstitution(u"Arial", nullptr), S_OK);
    ASSERT_EQ(settings.GetFontSubstitution(u"Arial", &device), S_OK);
    EXPECT_EQ(std::u16string(device), u"");
    EXPECT_EQ(settings.SetFontSubstitution(u"", u"Courier"), E_INVALIDARG);
    EXPECT_EQ(settings.GetFontSubstitution(nullptr, &device), E_INVALIDARG);
}

} // namespace
