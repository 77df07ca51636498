// The status monitor's readers of outside input over arbitrary bytes: the printer's reply
// datagram with the value texts of its codes and the facts read from them, the status library's
// record, the printer's address text, the command line's mode word, the transport word, the
// code line of the message file and its code page 936 texts.

#include "fuzz/fuzz_support.h"
#include "monitor/app/run_mode.h"
#include "monitor/channel/fact_values.h"
#include "monitor/channel/printer_address.h"
#include "monitor/channel/reply_parser.h"
#include "monitor/status/CStatusTexts.h"
#include "monitor/status/StatusCodeTable.h"
#include "monitor/status/status_record.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

using plvfuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const BYTE> bytes(data, size);
    Stm::SReplyCodes list;
    Check(Stm::ParseReply(bytes, list) == (size > 0 ? 1 : 0));
    Check(list.count <= Stm::kMaxReplyCodes);
    for (size_t i = 0; i < list.count; ++i) {
        const Stm::SReplyCode& e = list.entries[i];
        Check(e.code >= 0 && e.code <= 99999);
        // The tray and paper groups report as their first member.
        const INT32 group = e.code / 100;
        if (group == 112 || group == 113 || group == 114 || group == 115 || group == 410 || group == 412 ||
            group == 413 || group == 414 || group == 415 || group == 419)
            Check(e.code % 100 == 1);
        Check(std::memchr(e.first, 0, sizeof e.first) != nullptr &&
              std::memchr(e.second, 0, sizeof e.second) != nullptr);
        const std::string_view value = Stm::ValueText(e.second, sizeof e.second);
        Check(value.size() < sizeof e.second);
        Stm::SleepModeIndex(value);
        if (const auto tenths = Stm::OffsetTenths(value)) Check(*tenths >= -99 && *tenths <= 99);
        Stm::LetterAnswer(value, 'L', 'A');
        Stm::FactKey(e.code);
    }
    for (int check : {23, 46, 47, 48, 49}) Stm::PassesReplyCheck(list, check);
    size_t n = 0;
    const auto codes = list.Codes(&n);
    const Stm::SStatusChoice choice = Stm::ClassifyStatus(std::span(codes.data(), n), Stm::kFallbackRow);
    Check(choice.row < Stm::kStatusRowCount);

    if (size >= Stm::kStatusRecordBytes) {
        if (const auto code = Stm::StatusCodeOfRecord(bytes.first(Stm::kStatusRecordBytes))) {
            Stm::SReplyCodes fromRecord;
            Stm::ParseReply(Stm::StatusLine(*code), fromRecord);
            Check(fromRecord.count == 1);
        }
    }

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto address = Stm::ParseIPv4Text(text)) Stm::IsUnicastIPv4(*address, {});
    const std::u16string wide(text.begin(), text.end());
    Stm::RunModeOfArguments(wide);
    const Stm::STransport transport = Stm::TransportOfPortWord(wide);
    Check(transport.usbPort >= 0 && transport.usbPort <= 999);
    const std::u16string line = FillCodeLine(wide, u"41201");
    Check(line.size() <= wide.size() + 3);
    DecodeCp936(text);
    return 0;
}
