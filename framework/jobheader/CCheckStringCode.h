#pragma once
// CCheckStringCode: whether a user text may be sent to the device, by the character ranges and
// forbidden characters that the device description lists for a feature or one of its options.
//
// The lists are byte lists read from five attributes, each value a comma-separated list of
// hexadecimal numbers ("*MinMaxSb: 20,7E" is the range 0x20 to 0x7E):
//   "*MinMaxSb:"       single-byte ranges, in pairs (low, high)
//   "*InhibitCharsSb:" single-byte forbidden characters
//   "*MinMaxDb:"       double-byte ranges, in groups of 4 (low lead, low trail, high lead, high trail)
//   "*MinMaxUnicode:"  UTF-16 ranges, in groups of 4 (low high-byte, low low-byte, high high-byte, high
//   low-byte)
//   "*InhibitCharsDb:" double-byte forbidden characters, in pairs (lead, trail)
// A list whose length is not a multiple of its group size fails every test at the incomplete
// group. A text that cannot be converted at all is not blocked by these checks (the length
// checks and the PJL writers still apply). The checker borrows the manager; one thread at a time.

#include "platform/types.h"

#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {

class IDeviceModelMgr;

class CCheckStringCode
{
public:
    // Reads the lists from the feature's attributes.
    CCheckStringCode(IDeviceModelMgr* model, const std::string& feature);
    // Reads the lists from the attributes of one option of the feature.
    CCheckStringCode(IDeviceModelMgr* model, const std::string& feature, const std::string& option);
    virtual ~CCheckStringCode();

    // True when `text` may be sent. The text is converted to the device code page; on a device
    // that takes UTF-8 PJL (unless `singleByteOnly`) the test is CheckWithSystemCodePage instead.
    // Without single-byte ranges the text passes when there are no double-byte ranges either or
    // `singleByteOnly` is set; otherwise a character without counterpart in the page is refused,
    // and so is every byte outside the single-byte ranges or forbidden, and every double-byte
    // character outside the double-byte ranges or forbidden (all of them with `singleByteOnly`).
    bool Check(std::u16string_view text, bool singleByteOnly) const;
    // The test of UTF-8 devices: every UTF-16 unit within a Unicode range (when ranges are
    // listed), then every single byte of the ANSI form within the single-byte ranges and not
    // forbidden (when ranges are listed); double-byte characters pass.
    bool CheckWithSystemCodePage(std::u16string_view text) const;
    // True when the pair lies within a double-byte range, both ends included.
    bool IsInDoubleByteRange(BYTE lead, BYTE trail) const;

private:
    void LoadLists(const std::string& feature, const std::string* option);
    bool IsInSingleByteRange(BYTE b) const;
    bool IsForbiddenSingle(BYTE b) const;
    bool IsForbiddenDouble(BYTE lead, BYTE trail) const;

    std::vector<BYTE> m_singleRanges;
    std::vector<BYTE> m_singleForbidden;
    std::vector<BYTE> m_doubleRanges;
    std::vector<BYTE> m_unicodeRanges;
    std::vector<BYTE> m_doubleForbidden;
    IDeviceModelMgr* m_model;
    std::string m_feature;
    std::string m_option;
};

// Parses the values of one list attribute into bytes: each value is split at commas and every
// entry read as a hexadecimal number (blanks and a "0x" before it allowed); a entry with a digit
// adds its low 8 bits, a entry without digits adds nothing.
std::vector<BYTE> ParseByteList(const std::vector<std::string>& values);

} // namespace Zqpf
