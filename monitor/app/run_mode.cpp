/*
 * Sorts two short texts into enum values by plain comparison. Each function starts from a default
 * result and changes it only on a match, so unknown input stays StatusWindow or Network. Letter
 * case is ignored for the mode word but counts for the port word.
 */
#include "monitor/app/run_mode.h"

#include <string>

namespace Stm {

namespace {

char16_t Upper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

SRunMode RunModeOfArguments(std::u16string_view arguments)
{
    SRunMode result;
    if (arguments.empty()) return result;
    // The leading blank guarantees that rfind finds one. "INI x ale" becomes " INI X ALE", its
    // last blank is at 6, and the word starts at 7: "ALE".
    std::u16string line = u" ";
    for (char16_t c : arguments) line.push_back(Upper(c));
    const std::u16string_view word = std::u16string_view(line).substr(line.rfind(u' ') + 1).substr(0, 3);
    result.noWord = word.empty();
    if (word == u"ALE")
        result.mode = ERunMode::AlertWindow;
    else if (word == u"CMD")
        result.mode = ERunMode::CommandBatch;
    else if (word == u"INI")
        result.mode = ERunMode::InformationBatch;
    else if (word == u"DRV")
        result.mode = ERunMode::DriverBatch;
    else if (word == u"JBG")
        result.mode = ERunMode::None;
    return result;
}

STransport TransportOfPortWord(std::u16string_view zPort)
{
    STransport transport;
    if (zPort.find(u"USB") != std::u16string_view::npos) {
        transport.kind = ETransport::Usb;
        // The digits are taken at fixed places from the start of the text, not from where "USB"
        // was found. The size test comes first because it guards the indexing.
        if (zPort.size() >= 6 && IsDigit(zPort[3]) && IsDigit(zPort[4]) && IsDigit(zPort[5]))
            transport.usbPort = (zPort[3] - u'0') * 100 + (zPort[4] - u'0') * 10 + (zPort[5] - u'0');
    } else if (zPort.find(u"LPT") != std::u16string_view::npos) {
        transport.kind = ETransport::Lpt;
    }
    return transport;
}

} // namespace Stm
