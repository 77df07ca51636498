/*
 * Converts identifiers between the two numberings by arithmetic on runs of consecutive pairs, so a
 * lookup adds an offset to the start of the run that holds the number. The forward direction picks
 * a group by its range and scans only that group's runs; the reverse goes through the groups' runs
 * in table order, as the ranges describe interface identifiers alone. Both read constant tables
 * only, so calls need no order. A run added or removed changes its group's count and the firstRun
 * of the groups after it, or the build stops.
 */
#include "framework/ddm/identifier_translation.h"

#include <array>
#include <cstddef>

namespace Zqpf {

namespace {

// A run of pairs: interface identifiers first to last, setting identifiers from settingFirst on.
struct CRun
{
    // Both ends belong to the run: {4105, 4129, 458} pairs 4105 with 458 and 4129 with 482.
    WORD first;
    WORD last;
    WORD settingFirst;
};

// The pairs of every group as runs, group by group, each group's runs ascending.
constexpr CRun kRuns[] = {
    {1, 25, 1},
    {257, 288, 257},
    {289, 290, 1832},
    {291, 303, 291},
    {304, 336, 304},
    {337, 337, 1829},
    {338, 346, 338},
    {347, 347, 1831},
    {348, 351, 348},
    {352, 377, 352},
    {378, 378, 1830},
    {379, 399, 379},
    {400, 414, 400},
    {415, 434, 1834},
    {435, 447, 435},
    {4097, 4104, 448},
    {4105, 4129, 458},
    {449, 462, 1281},
    {463, 463, 4129},
    {464, 499, 1296},
    {500, 512, 1335},
    {961, 980, 1348},
    {984, 985, 1371},
    {513, 548, 1793},
    {549, 552, 1855},
    {553, 568, 1861},
    {569, 569, 1878},
    {571, 578, 1880},
    {2305, 2560, 2305},
    {769, 800, 4097},
    {801, 810, 4353},
    {811, 812, 4366},
    {813, 822, 4130},
    {823, 823, 4368},
    {824, 825, 4140},
    {826, 826, 4369},
    {827, 829, 4142},
    {830, 831, 4370},
    {832, 832, 4145},
    {897, 928, 4609},
    {1025, 1025, 5121},
    {1026, 1026, 1333},
    {1027, 1027, 5123},
    {1028, 1028, 1332},
    {1029, 1029, 4365},
    {1030, 1031, 5126},
    {1032, 1032, 1334},
    {1033, 1036, 5129},
    {1037, 1037, 456},
    {1038, 1042, 5134},
    {1043, 1044, 1859},
    {1045, 1054, 5141},
    {1055, 1055, 457},
    {1056, 1057, 5152},
    {1058, 1058, 4363},
    {1059, 1061, 5155},
    {1062, 1062, 4364},
    {1063, 1119, 5159},
    {1281, 1281, 8201},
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
    {1557, 1661, 6220},
    {1662, 1671, 6411},
    {1672, 1674, 8213},
    {36865, 36868, 29186},
    {36869, 36869, 29185},
    {36870, 36874, 29190},
    {8193, 8198, 29195},
    {8199, 8215, 29202},
    {8216, 8216, 29221},
    {8217, 8231, 29231},
    {8232, 8233, 29247},
    {8234, 8239, 29252},
    {8240, 8241, 29259},
    {8242, 8242, 29262},
    {8243, 8244, 29264},
    {8245, 8272, 29275},
    {8273, 8274, 29304},
    {8275, 8278, 29307},
    {9473, 9473, 29201},
    {9474, 9475, 29219},
    {9476, 9484, 29222},
    {9485, 9485, 29246},
    {9486, 9488, 29249},
    {9489, 9489, 29258},
    {9490, 9490, 29261},
    {9491, 9491, 29263},
    {9492, 9500, 29266},
    {9501, 9501, 29303},
    {9502, 9502, 29306},
};

// The range may be wider than its runs: {961, 985, 21, 2} covers runs 961 to 980 and 984 to 985,
// leaving 981 to 983 without a pair.
struct CGroup
{
    WORD low;
    WORD high;
    size_t firstRun;
    size_t runCount;
};

// The groups in their fixed order: the range, then where its runs lie in kRuns.
constexpr CGroup kGroups[] = {
    {1, 25, 0, 1},        {257, 303, 1, 3},     {304, 351, 4, 5},      {352, 399, 9, 3},
    {400, 447, 12, 3},    {4097, 4129, 15, 2},  {449, 512, 17, 4},     {961, 985, 21, 2},
    {513, 578, 23, 5},    {2305, 2560, 28, 1},  {769, 832, 29, 10},    {897, 928, 39, 1},
    {1025, 1119, 40, 18}, {1281, 1674, 58, 16}, {36865, 36874, 74, 3}, {8193, 9502, 77, 23},
};

constexpr bool RunsFitTheirGroups()
{
    size_t next = 0;
    for (const CGroup& group : kGroups) {
        // Groups must cut kRuns without gap or overlap: the second starts at 1 with 3 runs, so the
        // third must start at 4.
        if (group.firstRun != next) return false;
        for (size_t i = group.firstRun; i < group.firstRun + group.runCount; ++i) {
            const CRun& run = kRuns[i];
            if (run.first > run.last || run.first < group.low || run.last > group.high) return false;
            // Order is required within a group only; across groups the numbers may fall, as from
            // 4129 to 449.
            if (i > group.firstRun && run.first <= kRuns[i - 1].last) return false;
        }
        next += group.runCount;
    }
    // Runs left after the last group would never be looked up.
    return next == std::size(kRuns);
}
static_assert(RunsFitTheirGroups());

} // namespace

WORD TranslateDdmId(WORD interfaceId)
{
    for (const CGroup& group : kGroups) {
        if (interfaceId < group.low || interfaceId > group.high) continue;
        for (size_t i = group.firstRun; i < group.firstRun + group.runCount; ++i) {
            const CRun& run = kRuns[i];
            // 505 falls in {500, 512, 1335} and gives 1335 + 5 = 1340.
            if (interfaceId >= run.first && interfaceId <= run.last)
                return static_cast<WORD>(run.settingFirst + (interfaceId - run.first));
        }
        // No later range can hold the number, so a gap such as 982 ends here.
        return 0;
    }
    return 0;
}

WORD ReverseTranslateDdmId(WORD settingId)
{
    if (settingId == 0) return 0;
    for (const CGroup& group : kGroups) {
        for (size_t i = group.firstRun; i < group.firstRun + group.runCount; ++i) {
            const CRun& run = kRuns[i];
            // The end follows from the interface side's length: {415, 434, 1834} reaches 1834 + 19
            // = 1853.
            const WORD settingLast = static_cast<WORD>(run.settingFirst + (run.last - run.first));
            if (settingId >= run.settingFirst && settingId <= settingLast)
                return static_cast<WORD>(run.first + (settingId - run.settingFirst));
        }
    }
    return 0;
}

} // namespace Zqpf
