/*
 * Checks both target kinds and the packet through their interfaces: defaults, lookup of parts,
 * visiting, limits, equality, and copies that are read after their source has ended. Most objects
 * sit in unique_ptr aliases that end them with destroy(); raw pointers appear where a test ends an
 * object early or hands it to an owner. Several ownership checks have no expectation of their own
 * and rely on a run under ASan to report a double or missing end. The last test writes log lines
 * with secrets in them and reads the log file back.
 */
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/CPmsSnmpTarget.h"
#include "devcomm/snmp/pms_create.h"

#include "devcomm/logging/CPmcLogHandle.h"
#include "devcomm/logging/CPmcLogManager.h"
#include "devcomm/pmc_status.h"

#include "devcomm/snmp/testhelpers/codec_support.h"
#include "platform/settings.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using plvtest::CDestroy;
using CCommunity = std::unique_ptr<IPmsCommunityTarget, CDestroy>;
using CUsm = std::unique_ptr<IPmsUsmTarget, CDestroy>;
using CTarget = std::unique_ptr<IPmsSnmpTarget, CDestroy>;
using CPacket = std::unique_ptr<IPmsSnmpPacket, CDestroy>;

// Level, protocols and context name are fixed, so two users made here can differ only in the name
// and the two pass phrases.
CUsm User(const char* name, const char* auth, const char* priv)
{
    CUsm user(pms_create_usm_target(nullptr));
    EXPECT_EQ(user->set_user_name(name), 0);
    EXPECT_EQ(user->set_security_level(3), 0);
    EXPECT_EQ(user->set_auth_protocol(2), 0);
    EXPECT_EQ(user->set_priv_protocol(4), 0);
    EXPECT_EQ(user->set_auth_pass_phrase(auth), 0);
    EXPECT_EQ(user->set_priv_pass_phrase(priv), 0);
    EXPECT_EQ(user->set_context_name("ctx"), 0);
    return user;
}

TEST(CPmsSnmpTargetTest, NewTargetsHoldTheDefaults)
{
    int status = -1;
    CCommunity community(pms_create_community_target(&status));
    ASSERT_EQ(status, 0);
    CUsm user(pms_create_usm_target(&status));
    ASSERT_EQ(status, 0);
    for (const IPmsSnmpTarget* t : {static_cast<const IPmsSnmpTarget*>(community.get()),
                                    static_cast<const IPmsSnmpTarget*>(user.get())}) {
        EXPECT_EQ(t->get_version(), -1);
        EXPECT_EQ(t->get_timeout(), -1);
        EXPECT_EQ(t->get_retries(), 0);
        EXPECT_EQ(t->get_max_message_size(), 0u);
        EXPECT_EQ(t->get_port(), 0);
        EXPECT_EQ(t->get_address(), nullptr);
    }
    // The kinds start differently: the community is absent and reads as null, while the texts of a
    // user are present and empty.
    EXPECT_EQ(community->get_community(), nullptr);
    EXPECT_EQ(community->get_kind(), 0);
    EXPECT_EQ(user->get_kind(), 1);
    EXPECT_STREQ(user->get_user_name(), "");
    EXPECT_STREQ(user->get_auth_pass_phrase(), "");
    EXPECT_STREQ(user->get_context_name(), "");
    EXPECT_EQ(user->get_engine_id()->length(), 0u);
    EXPECT_EQ(user->get_security_level(), 0);

    CTarget viaKind(pms_create_snmp_target(0, &status));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(viaKind->get_kind(), 0);
    // Kind 1 is refused here although a user-based target reports it as its own kind; such targets
    // come from pms_create_usm_target.
    for (int kind : {1, 2, -1}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(pms_create_snmp_target(kind, &status), nullptr);
        EXPECT_EQ(status, NPmcStatus::kBadArgument);
    }
}

TEST(CPmsSnmpTargetTest, PartsAndVisits)
{
    CCommunity community(pms_create_community_target(nullptr));
    CUsm user(pms_create_usm_target(nullptr));
    struct Row
    {
        const IPmsSnmpTarget* target;
        unsigned id;
        bool answered;
    };
    // Both kinds answer ids 0 and 1, the community target alone answers 2 and 3, and the
    // user-based one alone answers 4 and 5. Id 6 lies past the ids that the user-based target
    // knows.
    const Row rows[] = {
        {community.get(), 0, true}, {community.get(), 1, true},  {community.get(), 2, true},
        {community.get(), 3, true}, {community.get(), 4, false}, {community.get(), 5, false},
        {user.get(), 0, true},      {user.get(), 1, true},       {user.get(), 2, false},
        {user.get(), 3, false},     {user.get(), 4, true},       {user.get(), 5, true},
        {user.get(), 6, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.target->get_kind()) + "/" + std::to_string(row.id));
        // Starts as a non-null marker so that an unanswered id has to write null and may not just
        // leave the pointer alone. It is compared but never dereferenced.
        void* part = reinterpret_cast<void*>(0x1);
        row.target->query_interface(row.id, &part);
        EXPECT_EQ(part != nullptr, row.answered);
    }
    // Returns a different number for each kind, which shows both that the right method was called
    // and that accept passes its result on.
    struct CVisitor final : IPmsTargetVisitor
    {
        std::string seen;
        int visit_community_target(IPmsSnmpTarget*) override
        {
            seen += "community";
            return 1;
        }
        int visit_usm_target(IPmsSnmpTarget*) override
        {
            seen += "usm";
            return 2;
        }
    } visitor;
    EXPECT_EQ(community->accept(&visitor), 1);
    EXPECT_EQ(user->accept(&visitor), 2);
    EXPECT_EQ(visitor.seen, "communityusm");
}

TEST(CPmsSnmpTargetTest, UserNamesAndEngineIds)
{
    CUsm user(pms_create_usm_target(nullptr));
    // 32 characters is the longest name accepted. With one more, 33, the call fails and the name
    // read back is still the old one.
    const std::string name32(32, 'u');
    ASSERT_EQ(user->set_user_name(name32.c_str()), 0);
    EXPECT_EQ(user->set_user_name((name32 + "v").c_str()), NPmcStatus::kBadArgument);
    EXPECT_EQ(user->get_user_name(), name32);
    ASSERT_EQ(user->set_user_name(nullptr), 0);
    EXPECT_STREQ(user->get_user_name(), "");

    // The length is passed because an id may contain zero bytes: measured as text, this one would
    // end after its first byte, not after four.
    ASSERT_EQ(user->set_engine_id("\x80\x00\x1f\x88", 4), 0);
    EXPECT_EQ(user->get_engine_id()->length(), 4u);
    ASSERT_EQ(user->set_engine_id("\x80", 0), 0);
    EXPECT_EQ(user->get_engine_id()->length(), 0u);
    // Fills the id again, so that the null case below has something to empty; otherwise length 0
    // would prove nothing.
    ASSERT_EQ(user->set_engine_id("\x80\x01", 2), 0);
    ASSERT_EQ(user->set_engine_id(nullptr, 2), 0);
    EXPECT_EQ(user->get_engine_id()->length(), 0u);
}

TEST(CPmsSnmpTargetTest, EqualsComparesTheSecurityPartOnly)
{
    CCommunity a(pms_create_community_target(nullptr));
    CCommunity b(pms_create_community_target(nullptr));
    EXPECT_TRUE(a->equals(b.get())); // both absent
    ASSERT_EQ(a->set_community("public"), 0);
    EXPECT_FALSE(a->equals(b.get()));
    ASSERT_EQ(b->set_community("public"), 0);
    // Port and version now differ from the first target, yet the two still count as equal.
    b->set_port(162);
    b->set_version(1);
    EXPECT_TRUE(a->equals(b.get()));
    EXPECT_FALSE(a->equals(nullptr));

    CUsm u1 = User("admin", "authpass1", "privpass1");
    CUsm u2 = User("admin", "authpass1", "privpass1");
    ASSERT_EQ(u2->set_engine_id("\x01", 1), 0);
    EXPECT_TRUE(u1->equals(u2.get())); // engine ids are not compared
    ASSERT_EQ(u2->set_priv_pass_phrase("other"), 0);
    EXPECT_FALSE(u1->equals(u2.get()));
    // Asked both ways, because each kind looks for its own part in the other and must find none.
    EXPECT_FALSE(a->equals(u1.get()));
    EXPECT_FALSE(u1->equals(a.get()));
}

TEST(CPmsSnmpTargetTest, CopiesOutliveTheirSource)
{
    // A raw pointer, since the source is ended by hand before the copy is read.
    IPmsCommunityTarget* source = pms_create_community_target(nullptr);
    ASSERT_EQ(source->set_community("private"), 0);
    source->set_version(1);
    source->set_timeout(3000);
    source->set_retries(2);
    source->set_max_message_size(1400);
    source->set_port(161);
    int status = -1;
    CTarget copy(source->clone(&status));
    ASSERT_EQ(status, 0);
    source->destroy();
    // The clone comes back as the general target interface, so its community is reached through
    // query_interface.
    void* part = nullptr;
    copy->query_interface(NPmsTargetId::kCommunity, &part);
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(static_cast<IPmsCommunityTarget*>(part)->get_community(), "private");
    EXPECT_EQ(copy->get_timeout(), 3000);
    EXPECT_EQ(copy->get_max_message_size(), 1400u);
    copy->clear();
    // The part still points into the living copy, so reading through it shows the effect of clear.
    EXPECT_EQ(static_cast<IPmsCommunityTarget*>(part)->get_community(), nullptr);

    // Taken out of its unique_ptr so that the test can end it explicitly before looking at the
    // copy.
    IPmsUsmTarget* user = User("u", "a-phrase", "p-phrase").release();
    ASSERT_EQ(user->set_engine_id("\x80\x00", 2), 0);
    CTarget userCopy(user->clone(&status));
    ASSERT_EQ(status, 0);
    user->destroy();
    userCopy->query_interface(NPmsTargetId::kUsm, &part);
    auto* u = static_cast<IPmsUsmTarget*>(part);
    EXPECT_STREQ(u->get_auth_pass_phrase(), "a-phrase");
    EXPECT_STREQ(u->get_priv_pass_phrase(), "p-phrase");
    // Both bytes arrived although the second is zero, so the id is copied by length and not as
    // text.
    EXPECT_EQ(u->get_engine_id()->length(), 2u);
    EXPECT_EQ(u->get_security_level(), 3);

    // Copying a user into a community target fails after the common fields.
    CCommunity community(pms_create_community_target(nullptr));
    // A marker: the community target starts with 0 retries, so reading 9 after the refused copy
    // shows that the common fields had been taken over.
    userCopy->set_retries(9);
    EXPECT_EQ(community->copy_from(userCopy.get()), NPmcStatus::kBadArgument);
    EXPECT_EQ(community->get_retries(), 9);
    EXPECT_EQ(community->copy_from(nullptr), NPmcStatus::kBadArgument);
}

TEST(CPmsSnmpTargetTest, AddressesAreCopiesOwnedByTheTarget)
{
    IPmcNetworkAddress* address = pmc_create_network_address_from_text("10.1.2.3", 161, nullptr);
    ASSERT_NE(address, nullptr);
    CCommunity a(pms_create_community_target(nullptr));
    ASSERT_EQ(a->set_address(address), 0);
    // An address ends with release and not destroy. If the target had kept the caller's pointer,
    // the reads below would use a dead object.
    address->release(); // the target holds its own copy
    ASSERT_NE(a->get_address(), nullptr);
    EXPECT_STREQ(a->get_address()->get_address_text(), "10.1.2.3");
    EXPECT_EQ(a->get_address()->get_port(), 161);
    ASSERT_EQ(a->set_community("public"), 0);

    CCommunity b(pms_create_community_target(nullptr));
    IPmcNetworkAddress* other = pmc_create_network_address_from_text("10.9.9.9", 0, nullptr);
    ASSERT_EQ(b->set_address(other), 0);
    other->release();
    ASSERT_EQ(b->set_community("public"), 0);
    EXPECT_TRUE(a->equals(b.get())); // addresses are not compared

    int status = -1;
    CTarget copy(a->clone(&status));
    ASSERT_EQ(status, 0);
    ASSERT_NE(copy->get_address(), nullptr);
    // Different pointers show that cloning a target clones its address too; ending the first
    // target below then leaves the copy's text readable.
    EXPECT_NE(copy->get_address(), a->get_address());
    a.reset();
    EXPECT_STREQ(copy->get_address()->get_address_text(), "10.1.2.3");
    ASSERT_EQ(copy->set_address(nullptr), 0);
    EXPECT_EQ(copy->get_address(), nullptr);

    IPmcNetworkAddressList* list = pmc_create_network_address_list(&status);
    ASSERT_EQ(status, 0);
    // The list adopts the new address, so the test keeps no pointer and releases nothing.
    ASSERT_EQ(list->push_back(pmc_create_network_address_from_text("::1", 161, nullptr)), 0);
    list->destroy(); // ends the address (ASan checks)
}

TEST(CPmsSnmpPacketTest, OwnsItsPduAndTarget)
{
    int status = -1;
    CPacket packet(pms_create_snmp_packet(&status));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(packet->get_pdu(), nullptr);
    IPmsPdu* pdu = pms_create_pdu(nullptr);
    pdu->set_type(NPmsPduType::kGet);
    ASSERT_EQ(pdu->add(pms_create_oid_from_text("1.3.6.1.2.1.1.2.0", nullptr), nullptr), 0);
    // The packet owns the PDU from here on, so the test must not destroy it unless it takes it
    // back.
    packet->set_pdu(pdu);
    IPmsCommunityTarget* target = pms_create_community_target(nullptr);
    ASSERT_EQ(target->set_community("public"), 0);
    packet->set_target(target);

    CPacket copy(packet->clone(&status));
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(copy->equals(packet.get()));
    // Equal in content but separate objects, so each packet can end its own PDU.
    EXPECT_NE(copy->get_pdu(), packet->get_pdu());
    IPmsPdu* taken = packet->take_pdu();
    EXPECT_EQ(packet->get_pdu(), nullptr);
    // A packet with a PDU never equals one without, even though the targets still match.
    EXPECT_FALSE(copy->equals(packet.get()));
    packet.reset(); // the taken PDU lives on
    EXPECT_EQ(taken->get_varbind_list()->count(), 1u);
    taken->destroy();
    // The copy no longer has a target, so the test has to end this one itself.
    IPmsSnmpTarget* t = copy->take_target();
    t->destroy();
    copy->set_pdu(pms_create_pdu(nullptr)); // the old one is destroyed
    EXPECT_FALSE(copy->equals(nullptr));

    IPmsSnmpPacketList* answers = pms_create_snmp_packet_list(&status);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < 3; ++i) {
        IPmsSnmpPacket* p = pms_create_snmp_packet(nullptr);
        p->set_pdu(pms_create_pdu(nullptr));
        p->set_target(pms_create_community_target(nullptr));
        // Ownership passes to the list, and through each packet to its PDU and target; one clear
        // must end all nine objects.
        ASSERT_EQ(answers->push_back(p), 0);
    }
    answers->clear(); // ends all three packets (ASan checks)
    EXPECT_EQ(answers->count(), 0u);
    answers->destroy();
}

// Every log mask on: the community and the pass phrases of the targets that the SNMP layer
// holds reach no log line, and are remembered only while their target lives.
TEST(CPmsSnmpTargetTest, SecretsOfTargetsAreNeverLogged)
{
    PlvSetSetting("CommLogFile", "targets.log");
    // 31 is 1 + 2 + 4 + 8 + 16, which are the single levels that the loop below uses before it
    // tries all of them together.
    PlvSetSetting("CommLogMask", "31");
    const char* kCommunity = "c0mmunity-of-the-test";
    const char* kAuth = "auth-phrase-of-the-test";
    const char* kPriv = "priv-phrase-of-the-test";
    IPmsCommunityTarget* community = pms_create_community_target(nullptr);
    ASSERT_EQ(community->set_community(kCommunity), 0);
    CUsm user = User("admin", kAuth, kPriv);
    // A second live target with the same pass phrases, kept until the end of the test.
    CTarget copy(user->clone(nullptr));
    // Each level writes the secrets along two paths, the pmc_log function and the SNMP log handle,
    // so both have to mask them.
    for (unsigned level : {1u, 2u, 4u, 8u, 16u, 31u}) {
        pmc_log("PSW", level, "[PSWInit] community %s", community->get_community());
        g_pmcSnmpLog.get()->log(level, "[v3RequestSession::open] user %s auth %s priv %s",
                                user->get_user_name(), user->get_auth_pass_phrase(),
                                user->get_priv_pass_phrase());
    }
    // After the target is gone its community is no longer a secret of the library.
    community->destroy();
    // Uses the test's own constant, because the text held by the target went away with it. This
    // line is expected in the log unmasked.
    pmc_log("PSW", 1, "after: %s", kCommunity);

    const std::string log = plvtest::ReadHostFile(plvtest::Root() + "/log/plvcomm/targets.log");
    // Shows that the line was written and masked; without it the searches for the pass phrases
    // would also succeed on an empty log.
    EXPECT_NE(log.find("[v3RequestSession::open] user admin auth **** priv ****"), std::string::npos);
    for (const char* secret : {kAuth, kPriv}) EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    // The first and last positions agree when the text occurs once, but also when it does not
    // occur at all, since both are then npos. The next check rules out the second case.
    EXPECT_EQ(log.find(kCommunity), log.rfind(kCommunity)); // only the line written after the end
    EXPECT_NE(log.find(std::string("after: ") + kCommunity), std::string::npos);
}

} // namespace
