#pragma once
// CNqdInfo: the document-marking settings block of a printer, moved between memory and its
// three places of storage.
//
// The outside document-marking library (document_marking.h) produces the block and reads it
// back; the driver never looks inside it. It only keeps the bytes and their length:
//
//   place 1  printer data   sub key "NQDInfo" under "PrinterDriverData": REG_DWORD
//                           "NQDInfoSize" (the length) and REG_BINARY "NQDInfo" (the block)
//   place 2  per-user store sub key "NQDInfo" of the printer's per-user key (user_registry.h),
//                           the same two values
//   place 3  the document-property file named by the setting "DocPropFileName" (an INI file),
//                           section "NQDInfo": under the key WStringToHex("NQDInfoSize") the
//                           length's decimal text in WStringToHex form, under the key
//                           WStringToHex("NQDInfo") the block in the structure format
//                           (WritePrivateProfileStructW)
//   (place 4 reads as place 3; writing it does nothing)
//
// The stored block is outside input: other programs and other users' processes write the
// printer's data, the user's key and the file. Every read is checked before the block is used:
// the stored length must equal the number of bytes stored and be at most kMaxNqdBlockSize;
// a place that fails the check reads as empty (and its fallback is tried, as for a missing
// value). The file's length entry is parsed strictly (ParseNqdLengthEntry) and bounded before
// any buffer is made.
//
// A record is empty (after construction or a read that found nothing), loaded (after a read)
// or valid (after SetData); only a valid record writes. One thread at a time.

#include "platform/types.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {

class IDeviceModelMgr;

// The largest block the driver keeps: far above what the marking library's settings take, and
// small enough that a forged length cannot make the driver allocate or write without bound.
inline constexpr DWORD kMaxNqdBlockSize = 1u << 20;

// The places of storage.
inline constexpr int kNqdPrinterData = 1;
inline constexpr int kNqdUserStore = 2;
inline constexpr int kNqdDocPropFile = 3;
inline constexpr int kNqdDocPropFileRead = 4;

// True when a stored length and the stored bytes agree and are within kMaxNqdBlockSize.
bool IsValidNqdBlock(DWORD declaredLength, std::span<const BYTE> block);

// The length entry of the document-property file: WStringToHex of the length's decimal text.
// True with *length set when the entry is whole groups of four hexadecimal digits that decode
// to a decimal number of at most kMaxNqdBlockSize; false, *length unchanged, otherwise.
bool ParseNqdLengthEntry(std::u16string_view entry, DWORD* length);

class CNqdInfo
{
public:
    // `model` (borrowed, may be null: then the document-property file is never found) gives
    // the file's name.
    explicit CNqdInfo(IDeviceModelMgr* model);
    virtual ~CNqdInfo();

    // Empties the block, then reads `place` of `printer` (see above): place 2 falls back to
    // place 1, places 3 and 4 to place 2. True when a place gave a checked length and block;
    // any other place: true with an empty block.
    virtual bool Read(HANDLE printer, int place);
    // Writes the block to `place`: true without writing when no block was set or for an
    // unknown place; otherwise true only when every value of the place was written (a failed
    // write is not undone).
    virtual bool Write(HANDLE printer, int place);
    // The block as last read or set.
    virtual const std::vector<BYTE>& GetData() const;
    // Copies the bytes; the record becomes valid. False, nothing changed, for a block larger
    // than kMaxNqdBlockSize (it could never be read back).
    virtual bool SetData(std::span<const BYTE> bytes);

    DWORD GetLength() const { return m_length; }
    bool IsValid() const { return m_valid; }
    HANDLE GetTarget() const { return m_target; }

private:
    bool ReadPrinterData(HANDLE printer);
    bool ReadUserStore(HANDLE printer);
    bool ReadDocPropFile(HANDLE printer);
    bool WritePrinterData(HANDLE printer);
    bool WriteUserStore(HANDLE printer);
    bool WriteDocPropFile();
    std::u16string DocPropFileName() const;
    void Clear();

    HANDLE m_target = nullptr;
    IDeviceModelMgr* m_model;
    std::vector<BYTE> m_block;
    DWORD m_length = 0;
    bool m_valid = false;
    const std::u16string m_sectionName = u"NQDInfo";
    const std::u16string m_blockValueName = u"NQDInfo";
    const std::u16string m_lengthValueName = u"NQDInfoSize";
};

} // namespace Zqpf
