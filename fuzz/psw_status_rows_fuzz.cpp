// The status readers' row decoders over whatever a printer could answer: a datagram decoded as
// an SNMP message, whose bindings are one row of every status table and of the job walk. Each
// record stays inside its fields with its texts terminated.

#include "devcomm/api/psw_status_rows.h"
#include "devcomm/logging/IPmsTranslatorRegistry.h"
#include "devcomm/session/RawPacket.h"
#include "devcomm/snmp/IPmsSnmpPacket.h"
#include "devcomm/snmp/pms_create.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Taking the field as an array reference lets N follow its declared size, so the search for the
// terminator stops at the field's end even when there is none.
template <size_t N> void CheckText(const char (&field)[N])
{
    plvfuzz::Check(std::memchr(field, '\0', N) != nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 2048) return 0; // the receive buffer of the sessions
    IPmsTranslatorRegistry* registry = pms_get_translator_registry();
    RawPacket* raw = pmc_create_raw_packet(nullptr);
    // Empty input still allocates one byte, since malloc(0) may return null, but the length
    // attached below stays 0.
    auto* copy = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(copy, data, size);
    raw->attach(copy, size, RawPacket::kCHeap);
    IPmsSnmpPacket* packet = pms_create_snmp_packet(nullptr);
    if (registry->decode_packet(raw, packet, 0) == 0 && packet->get_pdu()) {
        // The row is borrowed from the packet, so every decoder must be done with it before the
        // packet is destroyed.
        const IPmsPdu* row = packet->get_pdu();
        using namespace NPswStatusRows;
        {
            // Each decoder gets a reader of its own over the same bindings, so none depends on how
            // far another has read.
            NPswReader::CRow r(row);
            PSWStorageInfo out;
            // The record has no initializer here, so its text is checked only once the decoder
            // reports success.
            if (storage(r, &out)) CheckText(out.description);
        }
        {
            NPswReader::CRow r(row);
            PSWDeviceInfo out;
            if (device(r, &out)) CheckText(out.description);
        }
        {
            NPswReader::CRow r(row);
            PSWPrinterInfo out;
            (void)printer(r, &out);
        }
        {
            NPswReader::CRow r(row);
            PSWInputTrayInfo out;
            if (input_tray(r, &out)) {
                CheckText(out.media_name);
                CheckText(out.description);
                CheckText(out.media_color);
            }
        }
        {
            NPswReader::CRow r(row);
            PSWOutputTrayInfo out;
            if (output_tray(r, &out)) CheckText(out.description);
        }
        {
            NPswReader::CRow r(row);
            PSWTonerInfo out;
            bool isToner = false;
            // The description must be terminated whichever way isToner comes out, so the flag is
            // not consulted.
            if (toner(r, &out, &isToner)) CheckText(out.description);
        }
        {
            NPswReader::CRow r(row);
            PSWAlertInfo out;
            if (alert(r, &out)) CheckText(out.description);
        }
        {
            NPswReader::CRow r(row);
            PSWJobInfo out;
            CMessageKey keys[3];
            // Success is 0 here, whereas the decoders above answer with a value that tests true.
            if (job(r, &out, keys) == 0) {
                CheckText(out.job_id);
                CheckText(out.text9);
                // This strlen relies on the terminator check of job_id above; an id of 8
                // characters passes and one of 9 fails.
                plvfuzz::Check(std::strlen(out.job_id) <= 8);
            }
        }
    }
    packet->destroy();
    raw->destroy();
    return 0;
}
