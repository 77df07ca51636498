#include "framework/ddm/identifier_translation.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

// The translation as the settings interface documents it: each group's range, the runs of
// interface identifiers present in it, the offset by which most of them map, and the runs that
// map otherwise (an interface run first..last to setting identifiers from settingFirst on).
struct CRun
{
    int first;
    int last;
    int settingFirst;
};
struct CGroup
{
    int low;
    int high;
    std::vector<std::pair<int, int>> present;
    int offset;
    std::vector<CRun> differing;
};

const std::vector<CGroup> kGroups = {
    {1, 25, {{1, 25}}, 0, {}},
    {257, 303, {{257, 303}}, 0, {{289, 290, 1832}}},
    {304, 351, {{304, 351}}, 0, {{337, 337, 1829}, {347, 347, 1831}}},
    {352, 399, {{352, 399}}, 0, {{378, 378, 1830}}},
    {400, 447, {{400, 447}}, 0, {{415, 434, 1834}}},
    {4097, 4129, {{4097, 4129}}, -3647, {{4097, 4104, 448}}},
    {449, 512, {{449, 512}}, 832, {{463, 463, 4129}, {500, 512, 1335}}},
    {961, 985, {{961, 980}, {984, 985}}, 387, {}},
    {513,
     578,
     {{513, 569}, {571, 578}},
     1280,
     {{549, 552, 1855}, {553, 568, 1861}, {569, 569, 1878}, {571, 578, 1880}}},
    {2305, 2560, {{2305, 2560}}, 0, {}},
    {769,
     832,
     {{769, 832}},
     3328,
     {{801, 810, 4353},
      {811, 812, 4366},
      {813, 822, 4130},
      {823, 823, 4368},
      {824, 825, 4140},
      {826, 826, 4369},
      {827, 829, 4142},
      {830, 831, 4370},
      {832, 832, 4145}}},
    {897, 928, {{897, 928}}, 3712, {}},
    {1025,
     1119,
     {{1025, 1119}},
     4096,
     {{1026, 1026, 1333},
      {1028, 1028, 1332},
      {1029, 1029, 4365},
      {1032, 1032, 1334},
      {1037, 1037, 456},
      {1043, 1044, 1859},
      {1055, 1055, 457},
      {1058, 1058, 4363},
      {1062, 1062, 4364}}},
    {1281,
     1674,
     {{1281, 1281}, {1297, 1298}, {1307, 1439}, {1536, 1674}},
     4663,
     {{1281, 1281, 8201},
      {1297, 1298, 8202},
      {1307, 1310, 8204},
      {1311, 1320, 5889},
      {1321, 1330, 5909},
      {1331, 1340, 5929},
      {1341, 1415, 6145},
      {1416, 1425, 6401},
      {1426, 1429, 8208},
      {1430, 1439, 5899},
      {1536, 1545, 5919},
      {1546, 1555, 5939},
      {1556, 1556, 8212},
      {1662, 1671, 6411},
      {1672, 1674, 8213}}},
    {36865, 36874, {{36865, 36874}}, -7680, {{36865, 36868, 29186}, {36869, 36869, 29185}}},
    {8193,
     9502,
     {{8193, 8278}, {9473, 9502}},
     21030,
     {{8193, 8198, 29195}, {8199, 8215, 29202}, {8216, 8216, 29221}, {8217, 8231, 29231}, {8232, 8233, 29247},
      {8234, 8239, 29252}, {8240, 8241, 29259}, {8242, 8242, 29262}, {8243, 8244, 29264}, {8273, 8274, 29304},
      {8275, 8278, 29307}, {9473, 9473, 29201}, {9474, 9475, 29219}, {9476, 9484, 29222}, {9485, 9485, 29246},
      {9486, 9488, 29249}, {9489, 9489, 29258}, {9490, 9490, 29261}, {9491, 9491, 29263}, {9492, 9500, 29266},
      {9501, 9501, 29303}, {9502, 9502, 29306}}},
};

// Every pair of the documented table, interface identifier -> setting identifier.
std::map<int, int> DocumentedPairs()
{
    std::map<int, int> pairs;
    for (const CGroup& group : kGroups) {
        for (const auto& [first, last] : group.present) {
            for (int id = first; id <= last; ++id) {
                int setting = id + group.offset;
                for (const CRun& run : group.differing)
                    if (id >= run.first && id <= run.last) setting = run.settingFirst + (id - run.first);
                pairs.emplace(id, setting);
            }
        }
    }
    return pairs;
}

TEST(IdentifierTranslationTest, EveryDocumentedPairTranslatesForwardAndBack)
{
    const std::map<int, int> pairs = DocumentedPairs();
    ASSERT_EQ(pairs.size(), 1248u);
    std::set<int> settings;
    for (const auto& [id, setting] : pairs) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(settings.insert(setting).second) << "setting " << setting << " twice";
        EXPECT_EQ(Zqpf::TranslateDdmId(static_cast<WORD>(id)), setting);
        EXPECT_EQ(Zqpf::ReverseTranslateDdmId(static_cast<WORD>(setting)), id);
    }
}

TEST(IdentifierTranslationTest, IdentifiersWithoutAPairGiveZero)
{
    const std::map<int, int> pairs = DocumentedPairs();
    // Every interface identifier that is not a pair: inside a range (the gaps of groups 8, 9,
    // 14 and 16) or outside every range (26 to 256, 579 to 768, 986 to 1024, ...).
    size_t gaps = 0;
    for (int id = 0; id <= 0xFFFF; ++id) {
        if (pairs.count(id)) continue;
        if (Zqpf::TranslateDdmId(static_cast<WORD>(id)) != 0) ADD_FAILURE() << id << " translates";
        ++gaps;
    }
    EXPECT_EQ(gaps, 65536u - pairs.size());
    // Setting identifiers that no pair names have no interface identifier.
    std::set<int> settings;
    for (const auto& [id, setting] : pairs) settings.insert(setting);
    for (int setting : {0, 26, 256, 1280, 5888, 29184, 29311, 65535}) {
        SCOPED_TRACE(setting);
        ASSERT_EQ(settings.count(setting), 0u);
        EXPECT_EQ(Zqpf::ReverseTranslateDdmId(static_cast<WORD>(setting)), 0);
    }
    for (int gap : {981, 982, 983, 570, 1282, 1296, 1440, 1535, 8279, 9472}) {
        SCOPED_TRACE(gap);
        EXPECT_EQ(Zqpf::TranslateDdmId(static_cast<WORD>(gap)), 0) << "a gap inside a range";
    }
}

TEST(IdentifierTranslationTest, TheGroupsKeepTheirOrderNotTheNumericOne)
{
    // 4097 to 4129 is the sixth group though its numbers are above the seventh's: its first
    // identifiers map below the fold settings of the seventh, and each side finds its own.
    EXPECT_EQ(Zqpf::TranslateDdmId(4097), 448);
    EXPECT_EQ(Zqpf::TranslateDdmId(4129), 482);
    EXPECT_EQ(Zqpf::TranslateDdmId(463), 4129);
    EXPECT_EQ(Zqpf::ReverseTranslateDdmId(4129), 463);
    EXPECT_EQ(Zqpf::ReverseTranslateDdmId(448), 4097);
    // The same numbers on both sides: the public DEVMODE fields and the renderer's flags.
    EXPECT_EQ(Zqpf::TranslateDdmId(8), 8);
    EXPECT_EQ(Zqpf::ReverseTranslateDdmId(2560), 2560);
}

} // namespace
