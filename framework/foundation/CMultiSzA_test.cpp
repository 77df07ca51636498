/*
 * Checks the string lists at their edges: exact fits and one byte too many, null and empty input,
 * reading past the end, and both forms of the pair list. MultiSz builds the input as raw bytes,
 * and Text turns an answer into something that can be compared and printed. Each test works on
 * lists of its own, but within a test the order counts, because GetNext moves the cursor and
 * additions use up room.
 */
#include "framework/foundation/CMultiSzA.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Zqps::CMultiSzA;
using Zqps::CMultiSzPairA;
using Zqps::kMultiSzCapacity;

// A multi-string from its strings: each with its zero, then the closing zero.
std::string MultiSz(std::initializer_list<std::string> strings)
{
    std::string out;
    // The zero is appended as a character; as a string literal it would count as empty and add
    // nothing.
    for (const auto& s : strings) out += s + '\0';
    return out + '\0';
}

// Building a std::string from a null pointer is undefined, so null gets a visible mark, which also
// keeps it apart from an empty value.
std::string Text(const char* p)
{
    return p ? p : "<null>";
}

TEST(CMultiSzATest, AddsAndReadsStrings)
{
    CMultiSzA list;
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_FALSE(list.Add(""));
    ASSERT_TRUE(list.Add("one"));
    ASSERT_TRUE(list.Add("two"));
    // The temporary string lives until the end of the statement, by which time the list has copied
    // its bytes.
    ASSERT_TRUE(list.AddMultiSz(MultiSz({"three", "four"}).c_str()));
    EXPECT_EQ(list.GetCount(), 4);
    // The strings take 4 + 4 + 6 + 5 bytes with their terminators and the closing zero one more,
    // 20 in all.
    EXPECT_EQ(std::string(list.GetBuffer(), 20), MultiSz({"one", "two", "three", "four"}));
    EXPECT_EQ(Text(list.GetAt(0)), "one");
    EXPECT_EQ(Text(list.GetAt(3)), "four");
    EXPECT_EQ(Text(list.GetAt(4)), "<null>");
    EXPECT_EQ(Text(list.GetAt(-1)), "<null>");
    EXPECT_TRUE(list.Contains("three"));
    EXPECT_FALSE(list.Contains("thre"));
    EXPECT_FALSE(list.Contains(nullptr));
    // The cursor starts on the first string; GetNext hands out the ones after it.
    EXPECT_EQ(Text(list.GetNext()), "two");
    EXPECT_EQ(Text(list.GetNext()), "three");
    EXPECT_EQ(Text(list.GetNext()), "four");
    EXPECT_EQ(Text(list.GetNext()), "<null>");
    EXPECT_EQ(Text(list.GetNext()), "<null>");
    EXPECT_FALSE(list.AddMultiSz(nullptr));
}

TEST(CMultiSzATest, NeverGrowsBeyondItsBuffer)
{
    CMultiSzA list;
    EXPECT_FALSE(list.Add(std::string(kMultiSzCapacity - 1, 'x').c_str())) << "3071 bytes and two zeros";
    ASSERT_TRUE(list.Add(std::string(kMultiSzCapacity - 2, 'x').c_str())) << "3070 bytes fit";
    // m_end is now 3071, and one character with its two zeros would need 3074 bytes.
    EXPECT_FALSE(list.Add("y")) << "full";
    EXPECT_EQ(list.GetCount(), 1);

    CMultiSzA data;
    const std::string fits = MultiSz({std::string(kMultiSzCapacity - 2, 'a')}); // 3071 bytes + closing zero
    const std::string tooLong = MultiSz({std::string(kMultiSzCapacity - 1, 'a')}); // 3072 bytes of strings
    data.SetData(fits.c_str());
    EXPECT_EQ(data.GetCount(), 1);
    data.SetData(tooLong.c_str());
    EXPECT_EQ(data.GetCount(), 0) << "3072 + 1 exceeds the buffer";
    EXPECT_EQ(Text(data.GetAt(0)), "<null>");
    // A further string after a list that exactly fills the buffer is not cut off silently.
    const std::string overflow = MultiSz({std::string(kMultiSzCapacity - 2, 'a'), "b"});
    // Measuring uses up all 3071 bytes on the first string and then meets b where the closing zero
    // would have to be.
    data.SetData(overflow.c_str());
    EXPECT_EQ(data.GetCount(), 0);

    CMultiSzA room;
    ASSERT_TRUE(room.Add(std::string(3000, 'x').c_str()));
    EXPECT_FALSE(room.AddMultiSz(MultiSz({std::string(70, 'y')}).c_str())) << "3001 + 71 + 1 > 3072";
    // An exact fit: 3001 bytes in use, 70 for the new string and 1 for the closing zero make 3072.
    EXPECT_TRUE(room.AddMultiSz(MultiSz({std::string(69, 'y')}).c_str()));
    EXPECT_EQ(room.GetCount(), 2);
}

TEST(CMultiSzATest, SetDataReplacesTheContent)
{
    CMultiSzA list;
    ASSERT_TRUE(list.Add("old"));
    list.SetData(MultiSz({"a", "bb"}).c_str());
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_FALSE(list.Contains("old"));
    list.SetData(nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    // The list is filled again so that the next call has something to clear; on an empty list the
    // checks after it would prove nothing.
    list.SetData(MultiSz({"x"}).c_str());
    list.SetData("\0second\0\0");
    EXPECT_EQ(list.GetCount(), 0) << "the first string empty";
    EXPECT_EQ(list.GetBuffer()[0], '\0');
}

TEST(CMultiSzPairATest, KeyValueListWithASeparator)
{
    CMultiSzPairA list('=');
    list.SetData(MultiSz({"UserID=u1", "Domain="}).c_str());
    EXPECT_EQ(list.GetCount(), 4) << "each string counts key and value";
    EXPECT_EQ(Text(list.GetValue("UserID")), "u1");
    EXPECT_EQ(Text(list.GetValue("Domain")), "") << "empty value";
    // A mere beginning of a key does not match: after Dom comes an a, neither the separator nor
    // the end.
    EXPECT_EQ(Text(list.GetValue("Dom")), "<null>");
    EXPECT_EQ(Text(list.GetValue("u1")), "<null>") << "a value that matches is not followed by '='";
    EXPECT_EQ(Text(list.FindKey("u1")), "u1") << "the value part is searched too";
    EXPECT_TRUE(list.Contains("Domain"));
    EXPECT_FALSE(list.Contains("Realm"));
    EXPECT_EQ(Text(list.GetAt(0)), "UserID=u1");
    EXPECT_EQ(Text(list.GetAt(1)), "Domain=");
    EXPECT_EQ(Text(list.GetAt(2)), "<null>");
    // With a separator a pair is one string, so a single step leads to the next pair.
    EXPECT_EQ(Text(list.GetNext()), "Domain=");
    EXPECT_FALSE(list.Add("more"));
    EXPECT_FALSE(list.AddMultiSz(MultiSz({"more"}).c_str()));
    EXPECT_EQ(Text(list.GetValue(nullptr)), "<null>");
}

TEST(CMultiSzPairATest, AlternatingKeysAndValuesWithoutASeparator)
{
    CMultiSzPairA list;
    // Alice stands at index 1 as a value and at index 2 as a key, and Tail at index 4 is a key
    // without a value.
    list.SetData(MultiSz({"Name", "Alice", "Alice", "x", "Tail"}).c_str());
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(Text(list.GetValue("Name")), "Alice");
    EXPECT_EQ(Text(list.GetValue("Alice")), "<null>") << "first found at an odd position: a value";
    EXPECT_EQ(Text(list.GetValue("Tail")), "") << "a last key has the closing empty string after it";
    // Pair 1 begins at string 2, so this is the Alice that serves as a key; the first GetNext
    // below lands on the same string.
    EXPECT_EQ(Text(list.GetAt(1)), "Alice") << "second pair";
    EXPECT_EQ(Text(list.GetAt(2)), "<null>") << "beyond the two whole pairs";
    EXPECT_EQ(Text(list.GetNext()), "Alice") << "passes over the first value";
    EXPECT_EQ(Text(list.GetNext()), "Tail");
    EXPECT_EQ(Text(list.GetNext()), "<null>") << "a key without a value moves by itself";
}

} // namespace
