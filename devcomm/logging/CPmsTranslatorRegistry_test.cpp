/*
 * Exercises the translator registry at two levels: the shared one that pms_get_translator_registry
 * returns, and a local CPmsTranslatorRegistry filled with stub translators. The selection in the
 * shared registry is process-wide state, so a test that changes it holds a CSelectionGuard;
 * without it, later tests in the same process would find no codec. The checks cover selection by
 * name, the statuses for null arguments, and what a failed operation leaves in the caller's
 * objects.
 */
#include "devcomm/logging/CPmsTranslatorRegistry.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/testhelpers/codec_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Gives the registry back its codec whatever a test selected.
class CSelectionGuard
{
public:
    // Runs on every exit from the test, an early return included, which a closing call in the test
    // body would miss.
    ~CSelectionGuard() { (void)pms_get_translator_registry()->select_translator("TransStream"); }
};

TEST(CPmsTranslatorRegistryTest, TheCodecIsRegisteredAndSelected)
{
    IPmsTranslatorRegistry* registry = pms_get_translator_registry();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry, pms_get_translator_registry());
    ASSERT_NE(registry->get_selected_name(), nullptr);
    EXPECT_STREQ(registry->get_selected_name(), "TransStream");
}

TEST(CPmsTranslatorRegistryTest, SelectionByName)
{
    CSelectionGuard guard;
    IPmsTranslatorRegistry* registry = pms_get_translator_registry();
    EXPECT_EQ(registry->select_translator("TransStream"), 0);
    // Names compare with case, and a name that is not found leaves the earlier selection in place,
    // as the next check shows.
    EXPECT_EQ(registry->select_translator("transstream"), NPmcStatus::kBadArgument);
    EXPECT_STREQ(registry->get_selected_name(), "TransStream");
    // Null is a valid argument here: it clears the selection and gives 0, not kBadArgument.
    EXPECT_EQ(registry->select_translator(nullptr), 0);
    EXPECT_EQ(registry->get_selected_name(), nullptr);

    // With none selected every operation answers -8 and the caller keeps its objects.
    auto pdu = plvtest::Request(NPmsPduType::kGet, 1, {"1.3.6.1.2.1.1.1.0"});
    auto target = plvtest::Community("public", NPmsVersion::kV1);
    plvtest::Bytes bytes;
    EXPECT_EQ(plvtest::Encode(pdu.get(), target.get(), &bytes), NPmcStatus::kNotBound);
    // Two bytes are enough, since kNotBound has to come back whatever the message holds.
    plvtest::CRawPtr raw = plvtest::RawOf(plvtest::Hex("30 00"));
    int errorStatus = 0;
    int requestId = 0;
    EXPECT_EQ(registry->decode(raw.get(), pdu.get(), target.get(), -1), NPmcStatus::kNotBound);
    EXPECT_EQ(registry->peek(raw.get(), &errorStatus, &requestId, 0), NPmcStatus::kNotBound);
    EXPECT_EQ(pdu->get_varbind_list()->count(), 1u);
}

TEST(CPmsTranslatorRegistryTest, NullArgumentsAndTheCallersObjects)
{
    IPmsTranslatorRegistry* registry = pms_get_translator_registry();
    auto pdu = plvtest::Request(NPmsPduType::kGet, 1, {"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.2.0"});
    // The 30 is the target's largest message size, too small for a frame around two bindings.
    auto target = plvtest::Community("public", NPmsVersion::kV1, 30);
    EXPECT_EQ(registry->encode_packet(nullptr, nullptr, nullptr), NPmcStatus::kBadArgument);
    plvtest::CRawPtr raw(pmc_create_raw_packet(nullptr));
    EXPECT_EQ(registry->encode(pdu.get(), target.get(), nullptr, nullptr), NPmcStatus::kBadArgument);
    // Starts at a value that is no valid count, so the 2 below proves that the count is written
    // even though the encode fails.
    int64_t count = -1;
    EXPECT_EQ(registry->encode(pdu.get(), target.get(), raw.get(), &count), NPmcStatus::kMessageTooBig);
    EXPECT_EQ(count, 2); // both bindings fitted, the frame did not
    EXPECT_EQ(raw->base(), nullptr);
    EXPECT_EQ(pdu->get_varbind_list()->count(), 2u);
    EXPECT_EQ(target->get_max_message_size(), 30u);
    EXPECT_EQ(registry->decode_packet(raw.get(), nullptr, 0), NPmcStatus::kBadArgument);
}

// A registry of its own: registrations go to the front and are selected.
TEST(CPmsTranslatorRegistryTest, RegistrationSelectsTheNewest)
{
    // A stub that has a name but whose factories always fail, so kNoMemory from the registry shows
    // that the selected translator was asked.
    class CNamed final : public IPmsTranslator
    {
    public:
        explicit CNamed(const char* name) : m_name(name) {}
        const char* get_name() const override { return m_name; }
        IPmsEncoder* create_encoder(int* status) const override
        {
            if (status) *status = NPmcStatus::kNoMemory;
            return nullptr;
        }
        IPmsDecoder* create_decoder(int* status) const override
        {
            if (status) *status = NPmcStatus::kNoMemory;
            return nullptr;
        }

    private:
        const char* m_name;
    };
    // Static, because a translator descriptor has to outlive the registry it is registered with.
    static const CNamed first("first");
    static const CNamed second("second");
    // Unlike the shared registry, a directly constructed one starts with no translator selected.
    CPmsTranslatorRegistry registry;
    EXPECT_EQ(registry.get_selected_name(), nullptr);
    EXPECT_EQ(registry.register_translator(nullptr), NPmcStatus::kBadArgument);
    ASSERT_EQ(registry.register_translator(&first), 0);
    ASSERT_EQ(registry.register_translator(&second), 0);
    EXPECT_STREQ(registry.get_selected_name(), "second");
    EXPECT_EQ(registry.select_translator("first"), 0);
    EXPECT_STREQ(registry.get_selected_name(), "first");
    // A factory's failure comes back as its status.
    auto pdu = plvtest::Request(NPmsPduType::kGet, 1, {"1.3.6"});
    auto target = plvtest::Community("public", NPmsVersion::kV1);
    plvtest::CRawPtr raw(pmc_create_raw_packet(nullptr));
    EXPECT_EQ(registry.encode(pdu.get(), target.get(), raw.get(), nullptr), NPmcStatus::kNoMemory);
    int errorStatus = 0;
    int requestId = 0;
    EXPECT_EQ(registry.peek(raw.get(), &errorStatus, &requestId, 0), NPmcStatus::kNoMemory);
}

} // namespace
