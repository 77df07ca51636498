// The job-monitor record over arbitrary bytes, as a copy of it comes from elsewhere. A record
// that loads keeps every byte but the connection handle, the address of its second record and
// the accepted flag, which never come from outside; its texts stay within their fields.

#include "framework/jobheader/CJobMonitorClient.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Zqpf::CJobMonitorClient;
    CJobMonitorClient client;
    if (!client.Load(std::span<const BYTE>(data, size))) return 0;
    plvfuzz::Check(size == CJobMonitorClient::kSize && !client.IsOpen() && !client.IsAccepted());
    const auto bytes = client.Bytes();
    for (size_t i = 0; i < size; ++i) {
        const bool ours =
            i < 8 ||
            (i >= CJobMonitorClient::kRecordBPointer && i < CJobMonitorClient::kRecordBPointer + 8) ||
            i == CJobMonitorClient::kAccepted;
        plvfuzz::Check(ours ? bytes[i] == 0 : bytes[i] == data[i]);
    }
    for (const auto field :
         {CJobMonitorClient::kPortNameA, CJobMonitorClient::kPrinterName, CJobMonitorClient::kUserName,
          CJobMonitorClient::kJobId, CJobMonitorClient::kDocumentName, CJobMonitorClient::kFaxLine1,
          CJobMonitorClient::kJobDestination, CJobMonitorClient::kClientId})
        plvfuzz::Check(client.GetText(field).size() <= field.size);
    return 0;
}
