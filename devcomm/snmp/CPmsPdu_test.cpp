/*
 * Exercises a PDU through the interface that pms_create_pdu returns: its starting and cleared
 * states, the values its trap fields accept, how equality depends on the PDU type, and how far a
 * copy is detached from its source. The tests keep most PDUs in CPdu, because the destructor is
 * private and a PDU ends through destroy(). Names and values given to a successful call belong to
 * the PDU from then on, while a refused value stays with the caller, who has to destroy it.
 */
#include "devcomm/snmp/pms_create.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/testhelpers/codec_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using plvtest::CDestroy;
using CPdu = std::unique_ptr<IPmsPdu, CDestroy>;

IPmsOid* Name(const char* text)
{
    return pms_create_oid_from_text(text, nullptr);
}

// The checks in here are EXPECT and not ASSERT, because a gtest ASSERT returns without a value and
// so cannot be used in a function that returns the PDU.
CPdu Trap(unsigned ticks, const char* enterprise, int requestId)
{
    CPdu pdu(pms_create_pdu(nullptr));
    pdu->set_type(NPmsPduType::kTrap);
    pdu->set_request_id(requestId);
    EXPECT_EQ(pdu->set_time_stamp(pms_create_value_uint32(ticks, 0x43, nullptr)), 0);
    EXPECT_EQ(pdu->set_enterprise(pms_create_value_from_text(enterprise, 0x06, nullptr)), 0);
    EXPECT_EQ(pdu->add(Name("1.3.6.1.2.1.1.3.0"), nullptr), 0);
    return pdu;
}

TEST(CPmsPduTest, NewAndCleared)
{
    // Starts at -1 so that a factory that never writes the status fails the next check.
    int status = -1;
    CPdu pdu(pms_create_pdu(&status));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(pdu->get_type(), -1);
    EXPECT_EQ(pdu->get_error_status(), 0);
    EXPECT_EQ(pdu->get_error_index(), 0u);
    EXPECT_EQ(pdu->get_request_id(), 0);
    EXPECT_EQ(pdu->get_varbind_list(), nullptr);
    IPmsOid* name = nullptr;
    IPmsValue* value = nullptr;
    // The PDU has no list at all here, so both ways of popping must cope with that and report
    // nothing.
    EXPECT_FALSE(pdu->pop_front_pair(&name, &value));
    EXPECT_EQ(pdu->pop_front(), nullptr);
    ASSERT_EQ(pdu->add(Name("1.3.6.1.2.1.1.1.0"), nullptr), 0);
    ASSERT_NE(pdu->get_varbind_list(), nullptr);
    pdu->set_request_id(77);
    // Clearing is not a return to the starting state: the error status becomes -1 where a new PDU
    // has 0, and request id 77 survives. The type and the list do go back to their first values.
    pdu->clear();
    EXPECT_EQ(pdu->get_error_status(), -1);
    EXPECT_EQ(pdu->get_type(), -1);
    EXPECT_EQ(pdu->get_request_id(), 77);
    EXPECT_EQ(pdu->get_varbind_list(), nullptr);
    EXPECT_FALSE(pdu->equals(pdu.get())); // type -1 never equals
}

TEST(CPmsPduTest, TrapFieldsTakeOnlyTheirKinds)
{
    CPdu pdu(pms_create_pdu(nullptr));
    // Kind 0x41 carries the same sort of number as 0x43 but is still refused, so the kind decides.
    // The refused value was not adopted, hence the destroy below.
    IPmsValue* counter = pms_create_value_uint32(1, 0x41, nullptr);
    EXPECT_EQ(pdu->set_time_stamp(counter), NPmcStatus::kBadArgument);
    counter->destroy();
    EXPECT_EQ(pdu->set_time_stamp(nullptr), NPmcStatus::kBadArgument);
    ASSERT_EQ(pdu->set_time_stamp(pms_create_value_uint32(1, 0x43, nullptr)), 0);
    ASSERT_EQ(pdu->set_time_stamp(pms_create_value_uint32(2, 0x43, nullptr)), 0); // the first is destroyed
    EXPECT_EQ(pdu->get_time_stamp()->get_uint32(nullptr), 2u);
    IPmsValue* octets = pms_create_value_from_text("1.3", 0x04, nullptr);
    EXPECT_EQ(pdu->set_enterprise(octets), NPmcStatus::kBadArgument);
    octets->destroy();
    IPmsValue* oid = pms_create_value_from_text("1.3.6.1.4.1.2699", 0x06, nullptr);
    ASSERT_EQ(pdu->set_enterprise(oid), 0);
    // The same pointer comes back, so the PDU adopts the value itself and makes no copy.
    EXPECT_EQ(static_cast<IPmsValue*>(pdu->get_enterprise()), oid);
    IPmsValue* ticks = pdu->take_time_stamp();
    IPmsOid* enterprise = pdu->take_enterprise();
    EXPECT_EQ(pdu->get_time_stamp(), nullptr);
    EXPECT_EQ(pdu->get_enterprise(), nullptr);
    ticks->destroy();
    enterprise->destroy();
}

TEST(CPmsPduTest, EqualsAsTheKindSays)
{
    CPdu a = Trap(10, "1.3.6.1.4.1.2699", 1);
    CPdu b = Trap(10, "1.3.6.1.4.1.2699", 2);
    EXPECT_TRUE(a->equals(b.get())); // traps ignore the request id
    // Has the request id of the first trap and differs in the ticks, 11 against 10, so the time
    // stamp alone makes them unequal.
    CPdu c = Trap(11, "1.3.6.1.4.1.2699", 1);
    EXPECT_FALSE(a->equals(c.get()));

    CPdu get1(pms_create_pdu(nullptr));
    CPdu get2(pms_create_pdu(nullptr));
    get1->set_type(NPmsPduType::kGet);
    get2->set_type(NPmsPduType::kGet);
    get1->set_request_id(1);
    get2->set_request_id(2);
    // For a get the request id counts: 1 against 2 differs, and the two match once both are 1.
    EXPECT_FALSE(get1->equals(get2.get()));
    get2->set_request_id(1);
    EXPECT_TRUE(get1->equals(get2.get()));
    ASSERT_EQ(get2->add(Name("1.3"), nullptr), 0);
    EXPECT_FALSE(get1->equals(get2.get()));
    EXPECT_FALSE(get1->equals(nullptr));
}

TEST(CPmsPduTest, CopiesAreIndependent)
{
    CPdu source(pms_create_pdu(nullptr));
    source->set_type(NPmsPduType::kResponse);
    source->set_error_status(2);
    source->set_error_index(3);
    for (const char* name : {"1.1", "1.2", "1.3"}) ASSERT_EQ(source->add(Name(name), nullptr), 0);
    int status = -1;
    CPdu copy(source->clone(&status));
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(copy->equals(source.get()));
    IPmsOid* name = nullptr;
    IPmsValue* value = nullptr;
    // The popped pair belongs to the test. If the copy shared its list with the source, both
    // counts below would be 2 and not 3 and 2.
    ASSERT_TRUE(copy->pop_front_pair(&name, &value));
    name->destroy();
    // The binding was added with a null value, yet popping it yields a value object that has to be
    // destroyed.
    value->destroy();
    EXPECT_EQ(source->get_varbind_list()->count(), 3u);
    EXPECT_EQ(copy->get_varbind_list()->count(), 2u);

    // copy_header keeps this PDU's trap fields where the other has none.
    CPdu trap = Trap(5, "1.3.6", 9);
    ASSERT_EQ(trap->copy_header(source.get()), 0);
    EXPECT_EQ(trap->get_type(), NPmsPduType::kResponse);
    ASSERT_NE(trap->get_time_stamp(), nullptr);
    EXPECT_EQ(trap->get_time_stamp()->get_uint32(nullptr), 5u);
    CPdu other = Trap(6, "1.3.7", 9);
    // Replaces the bindings and does not append to them: three names before, the single one of the
    // other PDU after.
    ASSERT_EQ(source->copy_from(other.get()), 0);
    EXPECT_TRUE(source->equals(other.get()));
    // Ends the other PDU first, so that the reads below would touch freed memory if anything were
    // shared.
    other.reset();
    EXPECT_EQ(source->get_time_stamp()->get_uint32(nullptr), 6u);
    EXPECT_EQ(source->get_varbind_list()->count(), 1u);
    EXPECT_EQ(source->copy_from(nullptr), NPmcStatus::kBadArgument);

    // Between take and set the test owns the list; setting it hands back the same object.
    IPmsVarBindList* list = source->take_varbind_list();
    EXPECT_EQ(source->get_varbind_list(), nullptr);
    source->set_varbind_list(list);
    EXPECT_EQ(source->get_varbind_list(), list);
}

TEST(CPmsPduTest, PduListsOwnTheirPdus)
{
    int status = -1;
    IPmsPduList* rows = pms_create_pdu_list(&status);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(rows->push_back(pms_create_pdu(nullptr)), 0);
    rows->clear();
    EXPECT_EQ(rows->count(), 0u);
    ASSERT_EQ(rows->push_back(pms_create_pdu(nullptr)), 0);
    rows->destroy(); // ASan reports a PDU ended twice or never
}

} // namespace
