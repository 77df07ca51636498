#pragma once
// The packages of the packaged settings stores, the masked binary printer data they are kept
// in, and the stored layouts they were written with.
//
// Three stores (the printer-wide settings, the installed device options, the device
// communication settings) keep their whole value buffer as one binary value, a package: in the
// printer's data, and the two device stores also in the user's per-printer key. A package, like
// every "masked binary" printer-data value (CPreservation::WriteScrambledPrinterData), is the
// bytes combined one by one by exclusive-or with the printer-data mask. The mask hides the
// bytes from a casual look only; it is no encryption.
//
// The mask is the machine setting "PrinterDataMask": two hexadecimal digits (either case, for
// example "5C"), read in one place (GetPrinterDataMask) at each use; when the setting is
// missing or is not exactly two hexadecimal digits the built-in default 0x5C applies. Every
// reader and writer of these values must use the same mask, so a changed mask makes the
// packages already stored unreadable (they are then refused and the values read one by one).
//
// Beside each package the printer's data keeps the layout that produced it (the feature data
// cache blob) and the features' keywords in layout order; when the description changes, the
// stores read the old layout and carry every old value over. Packages, stored layouts and
// keyword lists are outside input (every process that may change the printer's data or the
// user's key can write them), so the functions here are pure over their bytes, read them
// through a bounded reader and refuse whatever does not fit before a store uses it.

#include "framework/description/CFeatureDataCache.h"

#include "platform/types.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {

inline constexpr std::string_view kPrinterDataMaskSetting = "PrinterDataMask";
inline constexpr BYTE kDefaultPrinterDataMask = 0x5C;

// The mask in force: the setting when it holds exactly two hexadecimal digits, else
// kDefaultPrinterDataMask.
BYTE GetPrinterDataMask();

// Combines every byte with `mask` in place; doing it twice gives the bytes back.
void MaskBytes(std::span<BYTE> bytes, BYTE mask);

// Checks the unmasked bytes of a package against the layout it is read with: exactly `size`
// bytes; every entry's value lies inside them; a text value (STR) holds its terminating zero
// within its count, as every write leaves it; a flag (BOOL, count 1, not pick-one) is 0 or 1.
// The option numbers of pick-one values are not checked here (a number that no option carries
// reads as no value). True when every check holds; false with *error (when not null) naming
// the first failing check. Pure.
[[nodiscard]] bool CheckPackage(std::span<const BYTE> values, std::span<const CFeatureLayoutEntry> layout,
                                DWORD size, std::string* error);

// The secrets of a package. The value of every entry whose Encrypt bit is set and that is not a
// pick-one (a password, a PIN: the items that CFeatureOnDevmode::IsEncrypted names) is scrambled
// inside the package with the string scrambler's key (ScrambleBytes of scramble.h, from the
// value's first byte), so that no secret stands in the clear in a package even with its mask
// removed. Scrambling keeps the length, so the layout does not change; doing it twice gives the
// bytes back. A value of zeros (one never set) is left as it is, and so is the one value that
// would scramble to zeros (the key itself, repeated), so that zeros always mean an unset value.
// Entries whose value lies beyond `values` are left alone. Pure but for the key setting.
void ScramblePackageSecrets(std::span<BYTE> values, std::span<const CFeatureLayoutEntry> layout);

// The package form of a store's buffer (`size` bytes at `buffer`, laid out by `layout`): a copy
// with its secrets scrambled, not yet masked. Empty for a null buffer or size 0.
std::vector<BYTE> SealPackage(const BYTE* buffer, DWORD size, std::span<const CFeatureLayoutEntry> layout);

// The values of an unmasked package read with `layout`: its secrets unscrambled, then checked
// (CheckPackage). A package that fails so but passes as it stands was written before secrets
// were scrambled in packages; it is taken as it stands (the next save seals it). True with
// `values` holding the plain values; false, `values` unchanged, with *error (when not null)
// from the check of the sealed form, when neither passes.
[[nodiscard]] bool OpenPackage(std::vector<BYTE>& values, std::span<const CFeatureLayoutEntry> layout,
                               DWORD size, std::string* error);

// Stored layouts of migration. A blob whose first 32-bit word is 0 and whose 16-bit word at
// offset 4 is 1 has the header of the feature data cache (header size in its byte 6) followed
// by 12-byte layout entries; any other blob is of the older format: 32-byte records without a
// header, of which these fields are read: type id (u32) at 12, element size (u32) at 16,
// element count (u32) at 20, byte offset (u32) at 24, a PickOne byte at 28 and an Encrypt byte
// at 29 (non-zero: set).
inline constexpr DWORD kStoredLayoutEntrySize = 12;
inline constexpr DWORD kOldStoredLayoutRecordSize = 32;

struct CStoredLayout
{
    bool oldFormat = false;
    // Where the records start in the blob, and how long each is (12 or 32).
    DWORD firstRecord = 0;
    DWORD recordSize = 0;
    // The value fields of each record (element count, offset, element size, type byte with the
    // PickOne and Encrypt bits); feature index and references are left 0: the keyword list
    // names the features, the current description gives the rest.
    std::vector<CFeatureLayoutEntry> records;
    // The size of the buffer the layout describes: the last record's offset plus its bytes.
    DWORD valueSize = 0;
};

// Reads a stored layout blob for a keyword list of `keywordCount` names. The blob is refused
// when it is empty, its header size lies beyond it, its record count differs from
// `keywordCount` (or is 0), or a record has an unknown type id, an element size other than its
// type's, an element count or offset beyond 16 bits, or a value that reaches past
// kMaxFeatureDataSize or past the end of the last record. True with *out replaced; false with
// *out untouched and *error (when not null) naming the first failing check. Pure.
[[nodiscard]] bool ParseStoredLayout(std::span<const BYTE> blob, size_t keywordCount, CStoredLayout* out,
                                     std::string* error);

// The value fields of one record of an accepted stored layout (`record` holds at least the
// record's size: 12 bytes, or 32 for the older format).
CFeatureLayoutEntry ReadStoredLayoutRecord(std::span<const BYTE> record, bool oldFormat);

// The value names of one packaged store (UTF-16, static texts). The package and "UpdateTime"
// lie under `subKey` of the printer's data (and of the user's per-printer key for the device
// stores); the keyword list and the layout lie at the printer-data root (and under the user
// key's sub key for the device stores' copies). The "old" names are those of an earlier format,
// read only by migration and removed after it.
struct CPackageNames
{
    const WCHAR* subKey;
    const WCHAR* package;
    const WCHAR* oldPackage;
    const WCHAR* keywords;
    const WCHAR* oldKeywords;
    const WCHAR* layout;
    const WCHAR* oldLayout;
};

// clang-format off
inline constexpr CPackageNames kDriverSettingsNames = {
    u"DriverSettings",
    u"PackageData_DriverSettings_Ex",
    u"PackageData_DriverSettings",
    u"DriverSettingsFeatureKeywordCache_Ex",
    u"DriverSettingsFeatureKeywordCache",
    u"FeatureDataCache_PrinterData_Ex",
    u"FeatureDataCache_PrinterData",
};
inline constexpr CPackageNames kDeviceOptionsNames = {
    u"DriverSettings\\DeviceOptions",
    u"PackageData_DeviceOptions_Ex",
    u"PackageData_DeviceOptions",
    u"DeviceOptionsFeatureKeywordCache_Ex",
    u"DeviceOptionsFeatureKeywordCache",
    u"FeatureDataCache_UserDeviceOptions_Ex",
    u"FeatureDataCache_UserDeviceOptions",
};
inline constexpr CPackageNames kDeviceCommunicationNames = {
    u"DriverSettings\\DeviceCommunication",
    u"PackageData_DeviceCommunication_Ex",
    u"PackageData_DeviceCommunication",
    u"DeviceCommunicationFeatureKeywordCache_Ex",
    u"DeviceCommunicationFeatureKeywordCache",
    u"FeatureDataCache_UserDeviceCommunication_Ex",
    u"FeatureDataCache_UserDeviceCommunication",
};
// clang-format on

// The name of the device stores' time stamp: a SYSTEMTIME (UTC), 16 bytes.
inline constexpr const WCHAR* kUpdateTimeValue = u"UpdateTime";

} // namespace Zqpf
