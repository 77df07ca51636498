/*
 * Holds one binary block with its length and moves it between three places: printer data, a
 * per-user store and an ini file named by the model. Reading falls back from the file to the user
 * store and then to printer data, while writing goes to the chosen place only. SetData supplies a
 * new block and sets the flag without which Write stores nothing.
 */
#include "framework/model/outside/CNqdInfo.h"

#include "framework/foundation/CZqFile.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/settings/user_registry.h"

#include "platform/errors.h"
#include "platform/ini.h"

#include <string>

namespace Zqpf {

namespace {

// The longest length entry taken: ten decimal digits (leading zeros included) of four
// hexadecimal digits each. A longer entry is refused rather than cut.
constexpr size_t kMaxLengthEntry = 40;

} // namespace

// The size limit and the match are both needed: a declared length of 4 with a block of 5 bytes is
// refused, as is a matching pair above the limit.
bool IsValidNqdBlock(DWORD declaredLength, std::span<const BYTE> block)
{
    return declaredLength <= kMaxNqdBlockSize && block.size() == declaredLength;
}

// The entry is decimal text written as hexadecimal: 300 takes 12 digits, four for each decimal
// digit. The output is set only on success.
bool ParseNqdLengthEntry(std::u16string_view entry, DWORD* length)
{
    if (!length || entry.empty() || entry.size() > kMaxLengthEntry) return false;
    const std::u16string decimal = HexToWString(entry);
    if (decimal.empty()) return false;
    const std::string text = WStringToUtf8(decimal);
    UINT32 value = 0;
    if (!StrToUInt(text.c_str(), &value) || value > kMaxNqdBlockSize) return false;
    *length = value;
    return true;
}

CNqdInfo::CNqdInfo(IDeviceModelMgr* model) : m_model(model) {}

CNqdInfo::~CNqdInfo() = default;

void CNqdInfo::Clear()
{
    m_block.clear();
    m_length = 0;
}

bool CNqdInfo::Read(HANDLE printer, int place)
{
    m_target = printer;
    // Cleared before any lookup, so a failed read does not leave the previous block behind. An
    // unknown place therefore succeeds with an empty block.
    Clear();
    switch (place) {
    case kNqdPrinterData:
        return ReadPrinterData(printer);
    case kNqdUserStore:
        return ReadUserStore(printer);
    // Both file places read alike, but Write handles only the first of them. For the other it
    // returns true and stores nothing.
    case kNqdDocPropFile:
    case kNqdDocPropFileRead:
        return ReadDocPropFile(printer);
    default:
        return true;
    }
}

bool CNqdInfo::ReadPrinterData(HANDLE printer)
{
    Clear();
    DWORD length = 0;
    std::vector<BYTE> block;
    const bool haveLength = GetPrinterDataDword(printer, m_sectionName, m_lengthValueName, length);
    const bool haveBlock = GetPrinterDataBinary(printer, m_sectionName, m_blockValueName, block);
    // The values are gathered in locals, so the members change only once the length and block
    // agree.
    if (!haveLength || !haveBlock || !IsValidNqdBlock(length, block)) return false;
    m_length = length;
    m_block = std::move(block);
    return true;
}

bool CNqdInfo::ReadUserStore(HANDLE printer)
{
    Clear();
    DWORD length = 0;
    std::vector<BYTE> block;
    if (GetPrinterUserDword(printer, m_sectionName, m_lengthValueName, length) &&
        GetPrinterUserBinary(printer, m_sectionName, m_blockValueName, block) &&
        IsValidNqdBlock(length, block)) {
        m_length = length;
        m_block = std::move(block);
        return true;
    }
    // A missing or mismatched user entry is not an error by itself; the result is then that of the
    // printer data.
    return ReadPrinterData(printer);
}

std::u16string CNqdInfo::DocPropFileName() const
{
    std::u16string name;
    if (!m_model || m_model->GetOptionW("DocPropFileName", name) != S_OK) name.clear();
    return name;
}

bool CNqdInfo::ReadDocPropFile(HANDLE printer)
{
    const std::u16string file = DocPropFileName();
    if (file.empty() || GetFileSizeByName(file.c_str()) == 0) return ReadUserStore(printer);

    const std::u16string lengthKey = WStringToHex(m_lengthValueName);
    // The call returns at most 41 characters here, one less than the buffer. An entry longer than
    // 40 thus still arrives longer than allowed and is refused, not mistaken for a complete one.
    std::u16string entry(kMaxLengthEntry + 2, u'\0');
    const DWORD read = GetPrivateProfileStringW(m_sectionName.c_str(), lengthKey.c_str(), u"NoData",
                                                entry.data(), static_cast<DWORD>(entry.size()), file.c_str());
    entry.resize(read);
    DWORD length = 0;
    // The default text contains letters that are not hexadecimal digits, so it cannot be confused
    // with a stored length.
    if (entry == u"NoData" || !ParseNqdLengthEntry(entry, &length)) return ReadUserStore(printer);

    // One spare byte, so that an empty block still has a buffer to read into.
    std::vector<BYTE> block(static_cast<size_t>(length) + 1);
    const std::u16string blockKey = WStringToHex(m_blockValueName);
    if (!GetPrivateProfileStructW(m_sectionName.c_str(), blockKey.c_str(), block.data(), length,
                                  file.c_str()))
        return ReadUserStore(printer);
    // Drops the spare byte, so that the block's size equals m_length again.
    block.resize(length);
    Clear();
    m_length = length;
    m_block = std::move(block);
    return true;
}

bool CNqdInfo::Write(HANDLE printer, int place)
{
    if (!m_valid) return true;
    m_target = printer;
    switch (place) {
    case kNqdPrinterData:
        return WritePrinterData(printer);
    case kNqdUserStore:
        return WriteUserStore(printer);
    case kNqdDocPropFile:
        return WriteDocPropFile();
    default:
        return true;
    }
}

bool CNqdInfo::WritePrinterData(HANDLE printer)
{
    // Both writes are tried even if the first fails, and success needs both. A length and block
    // that disagree are refused when read back.
    const bool length = SetPrinterDataDword(printer, m_sectionName, m_lengthValueName, m_length);
    const bool block = SetPrinterDataBinary(printer, m_sectionName, m_blockValueName, m_block);
    return length && block;
}

bool CNqdInfo::WriteUserStore(HANDLE printer)
{
    const bool length = SetPrinterUserDword(printer, m_sectionName, m_lengthValueName, m_length);
    const bool block = SetPrinterUserBinary(printer, m_sectionName, m_blockValueName, m_block);
    return length && block;
}

bool CNqdInfo::WriteDocPropFile()
{
    const std::u16string file = DocPropFileName();
    // There is no fallback to another place when writing: without a file name the call fails.
    if (file.empty()) return false;
    const std::u16string lengthKey = WStringToHex(m_lengthValueName);
    const std::u16string lengthText = WStringToHex(Utf8ToWString(std::to_string(m_length)));
    if (!WritePrivateProfileStringW(m_sectionName.c_str(), lengthKey.c_str(), lengthText.c_str(),
                                    file.c_str()))
        return false;
    const std::u16string blockKey = WStringToHex(m_blockValueName);
    // Null data would delete the key: an empty block is written from a buffer of its own.
    static constexpr BYTE kNone = 0;
    const BYTE* data = m_block.empty() ? &kNone : m_block.data();
    return WritePrivateProfileStructW(m_sectionName.c_str(), blockKey.c_str(), data, m_length,
                                      file.c_str()) != FALSE;
}

const std::vector<BYTE>& CNqdInfo::GetData() const
{
    return m_block;
}

bool CNqdInfo::SetData(std::span<const BYTE> bytes)
{
    // A block that is too large is refused before anything changes, so the former data stays. An
    // empty one is accepted and gives length 0.
    if (bytes.size() > kMaxNqdBlockSize) return false;
    m_block.assign(bytes.begin(), bytes.end());
    m_length = static_cast<DWORD>(bytes.size());
    m_valid = true;
    return true;
}

} // namespace Zqpf
