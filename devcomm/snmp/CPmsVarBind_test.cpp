/*
 * Exercises bindings and binding lists through their interfaces, checking contents, order, status
 * codes and who owns what after each call. Three helpers build OIDs, read a binding's name back as
 * text and fill lists whose values are all 1. Each test then runs as one sequence on shared local
 * objects, so a later expectation depends on the removals, moves and status changes before it.
 * Smart pointers hold the lists and bindings, while names and values taken out of them are
 * destroyed by hand.
 */
#include "devcomm/snmp/CPmsVarBindList.h"
#include "devcomm/snmp/pms_create.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/testhelpers/codec_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using plvtest::CDestroy;
using CList = std::unique_ptr<IPmsVarBindList, CDestroy>;
using CBinding = std::unique_ptr<IPmsVarBind, CDestroy>;

// The result has no owner yet, so each use passes it straight to a binding or list.
IPmsOid* Name(const char* text)
{
    return pms_create_oid_from_text(text, nullptr);
}

// The binding must have a name, since the OID is used without a null test. The length comes from
// the call, so the text needs no terminator.
std::string NameOf(const IPmsVarBind* b)
{
    size_t n = 0;
    const unsigned char* t = b->get_oid()->get_bytes(&n, nullptr);
    return std::string(reinterpret_cast<const char*>(t), n);
}

// A failed add is reported but does not stop the loop, so the list would come back shorter than
// the names given.
CList ListOf(std::initializer_list<const char*> names)
{
    CList list(pms_create_var_bind_list(nullptr));
    for (const char* name : names)
        EXPECT_EQ(list->add(Name(name), pms_create_value_uint32(1, 0x42, nullptr)), 0);
    return list;
}

TEST(CPmsVarBindTest, SetTakeAndEquals)
{
    // Starting at -1 makes a 0 afterwards prove that the call wrote the status.
    int status = -1;
    CBinding b(pms_create_var_bind(&status));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(b->get_oid(), nullptr);
    EXPECT_EQ(b->get_value(), nullptr);
    ASSERT_EQ(b->set(Name("1.3.6.1.2.1.1.5.0"), nullptr), 0);
    ASSERT_NE(b->get_value(), nullptr);
    EXPECT_EQ(b->get_value()->get_type(), 0x05); // a missing value is NULL
    ASSERT_EQ(b->set_pair(Name("1.3.6"), pms_create_value_from_text("printer", 0x04, nullptr)), 0);
    EXPECT_EQ(NameOf(b.get()), "1.3.6");

    CBinding copy(b->clone(&status));
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(copy->equals(b.get()));
    // Status takes part in equality, so this alone makes the two differ; the clone keeps its own
    // 0.
    b->set_status(IPmsVarBind::kOtherBindingFailed);
    EXPECT_FALSE(copy->equals(b.get()));
    EXPECT_EQ(copy->get_status(), 0);

    IPmsOid* name = nullptr;
    IPmsValue* value = nullptr;
    b->take(&name, &value);
    EXPECT_EQ(b->get_oid(), nullptr);
    EXPECT_EQ(b->get_value(), nullptr);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(value, nullptr);
    name->destroy();
    value->destroy();
    EXPECT_TRUE(copy->get_value()->equals(copy->get_value())); // the copy owns its own

    b->set_oid(Name("1.1"));
    b->set_value(pms_create_value(0x02, nullptr));
    b->set_oid(nullptr);
    EXPECT_EQ(b->get_oid(), nullptr);
    b->take(nullptr, nullptr); // destroys the value
    EXPECT_FALSE(b->equals(nullptr));
    CBinding empty(pms_create_var_bind(nullptr));
    // The status set before the clone comparison outlives take, and must be 0 again to match a new
    // binding.
    b->set_status(0);
    EXPECT_TRUE(b->equals(empty.get()));
}

TEST(CPmsVarBindListTest, AddRemoveAndOrder)
{
    CList list = ListOf({"1.1", "1.2", "1.3"});
    EXPECT_EQ(list->add(nullptr, nullptr), NPmcStatus::kBadArgument);
    EXPECT_EQ(list->push_back(nullptr), NPmcStatus::kBadArgument);
    EXPECT_EQ(list->push_front(nullptr), NPmcStatus::kBadArgument);
    ASSERT_EQ(list->add_front(Name("1.0"), nullptr), 0);
    EXPECT_EQ(list->count(), 4u);
    EXPECT_EQ(NameOf(list->at(0)), "1.0");
    EXPECT_EQ(list->at(0)->get_value()->get_type(), 0x05);
    EXPECT_EQ(list->at(4), nullptr);
    EXPECT_EQ(list->remove_at(4, nullptr), NPmcStatus::kBadArgument);
    IPmsVarBind* removed = nullptr;
    // The order is 1.0, 1.1, 1.2, 1.3 here; removing index 1 moves 1.2 down into its place.
    ASSERT_EQ(list->remove_at(1, &removed), 0);
    CBinding owned(removed);
    EXPECT_EQ(NameOf(owned.get()), "1.1");
    EXPECT_EQ(NameOf(list->at(1)), "1.2");
    ASSERT_EQ(list->remove_at(0, nullptr), 0);
    EXPECT_EQ(list->count(), 2u);

    IPmsOid* name = nullptr;
    IPmsValue* value = nullptr;
    ASSERT_TRUE(list->pop_front_pair(&name, &value));
    name->destroy();
    value->destroy();
    CBinding last(list->pop_front());
    EXPECT_EQ(NameOf(last.get()), "1.3");
    // A marker that is never dereferenced: finding it unchanged shows that a failed pop leaves the
    // outputs alone.
    name = reinterpret_cast<IPmsOid*>(0x1);
    EXPECT_FALSE(list->pop_front_pair(&name, &value));
    EXPECT_EQ(name, reinterpret_cast<IPmsOid*>(0x1));
    EXPECT_EQ(list->pop_front(), nullptr);
}

TEST(CPmsVarBindListTest, GrowsByDoubling)
{
    CList list(pms_create_var_bind_list(nullptr));
    auto* concrete = static_cast<CPmsVarBindList*>(list.get());
    EXPECT_EQ(concrete->capacity(), 0u);
    // Capacity after each insertion: 0 becomes 1, then 2, then 4; the fourth entry still fits, and
    // the fifth doubles it to 8.
    const size_t expected[] = {1, 2, 4, 4, 8};
    for (size_t i = 0; i < 5; ++i) {
        ASSERT_EQ(list->add_front(Name("1"), nullptr), 0);
        EXPECT_EQ(concrete->capacity(), expected[i]);
    }
}

TEST(CPmsVarBindListTest, MarksCopiesAndMoves)
{
    CList list = ListOf({"1.1", "1.2", "1.3"});
    // The index counts from 1, so 2 marks at(1) with 5 and the other bindings get 100.
    list->mark_error(5, 2);
    EXPECT_EQ(list->at(0)->get_status(), 100);
    EXPECT_EQ(list->at(1)->get_status(), 5);
    EXPECT_EQ(list->at(2)->get_status(), 100);
    list->mark_all(0);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(list->at(i)->get_status(), 0);

    int status = -1;
    // Asking for 10 from index 1 of 3 is cut to the 2 that remain, but a start equal to the count
    // is refused.
    CList range(list->clone_range(1, 10, &status));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(range->count(), 2u);
    EXPECT_EQ(NameOf(range->at(0)), "1.2");
    EXPECT_EQ(list->clone_range(3, 1, &status), nullptr);
    EXPECT_EQ(status, NPmcStatus::kBadArgument);

    // Must be cloned before take_front empties the list, as it is the reference for the moved
    // bindings.
    CList copy(list->clone(&status));
    EXPECT_TRUE(copy->equals(list.get()));
    CList reordered = ListOf({"1.2", "1.1", "1.3"});
    EXPECT_FALSE(reordered->equals(list.get()));
    EXPECT_FALSE(list->equals(nullptr));
    CList empty(pms_create_var_bind_list(nullptr));
    CList emptyCopy(empty->clone(&status));
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(emptyCopy->equals(empty.get()));

    CList moved(list->take_front(10, &status));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(moved->count(), 3u);
    EXPECT_EQ(list->count(), 0u);
    EXPECT_TRUE(moved->equals(copy.get()));
    // Takes 1.1 and 1.2, leaving 1.3 at the front of the source.
    CList two(moved->take_front(2, &status));
    EXPECT_EQ(two->count(), 2u);
    EXPECT_EQ(NameOf(moved->at(0)), "1.3");
    // The copy is independent of what it was copied from.
    copy->at(0)->get_value()->set_uint32(99);
    EXPECT_EQ(two->at(0)->get_value()->get_uint32(nullptr), 1u);
}

} // namespace
