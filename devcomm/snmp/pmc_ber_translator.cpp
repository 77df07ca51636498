/*
 * Offers the BER encoder and decoder through one constant translator without state of its own.
 * Callers get its address from pmc_ber_translator and ask it for codecs; each request calls the
 * codec class's maker, and a null result is reported as kNoMemory.
 */
#include "devcomm/snmp/pmc_ber_translator.h"

#include "devcomm/logging/IPmsTranslator.h"
#include "devcomm/pmc_status.h"
#include "devcomm/snmp/CPmcBerDecoder.h"
#include "devcomm/snmp/CPmcBerEncoder.h"

namespace {

class CPmcBerTranslator final : public IPmsTranslator
{
public:
    const char* get_name() const override { return "TransStream"; }
    IPmsEncoder* create_encoder(int* status) const override
    {
        CPmcBerEncoder* encoder = CPmcBerEncoder::make();
        if (status) *status = encoder ? NPmcStatus::kOk : NPmcStatus::kNoMemory;
        return encoder;
    }
    IPmsDecoder* create_decoder(int* status) const override
    {
        CPmcBerDecoder* decoder = CPmcBerDecoder::make();
        if (status) *status = decoder ? NPmcStatus::kOk : NPmcStatus::kNoMemory;
        return decoder;
    }
};

constexpr CPmcBerTranslator kTranslator;

} // namespace

const IPmsTranslator* pmc_ber_translator()
{
    return &kTranslator;
}
