/*
 * Decides whether a file can serve as a colour profile by a chain of checks: path length, opening,
 * header size, then the four-byte tags in the header. The first check that fails sets the result
 * and ends the chain, so the order decides which code a file with several faults gets.
 */
#include "framework/jobheader/icc_profile.h"

#include "framework/foundation/CZqFile.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

#include <array>
#include <cstring>
#include <list>

namespace Zqpf {

namespace {

// The limit of a path whose feature names none: the longest path the system takes.
constexpr UINT32 kDefaultPathLimit = 260;
constexpr size_t kHeaderSize = 132;

// Compares exactly four bytes, so a padded tag such as "RGB " must keep its space, and offset + 4
// must stay within the header.
bool Tag(const std::array<BYTE, kHeaderSize>& header, size_t offset, const char* tag)
{
    return std::memcmp(header.data() + offset, tag, 4) == 0;
}

} // namespace

bool CheckICCProfile(CheckICCProfileContext& context)
{
    UINT32 limit = kDefaultPathLimit;
    std::list<std::string> values;
    if (context.model &&
        context.model->GetFeatureAttributeString(context.feature, "*MaxLength:", values) == S_OK &&
        !values.empty()) {
        INT32 parsed = 0;
        // A limit that StrToInt refuses, or that is zero or negative, becomes 0, and then every
        // path is refused. The 260 holds where the feature gives no value at all.
        limit = StrToInt(values.front().c_str(), &parsed) && parsed > 0 ? static_cast<UINT32>(parsed) : 0;
    }
    const std::string utf8 = WStringToUtf8(context.path);
    // The limit counts UTF-8 bytes, not characters: 30 Cyrillic letters need 60.
    if (utf8.empty() || utf8.size() > limit) {
        context.result = kProfileBadPathLength;
        return false;
    }
    context.result = 0;
    CZqFile file;
    if (!file.Open(context.path.c_str(), CZqFile::kRead)) {
        context.result = kProfileCannotOpen;
        return false;
    }
    std::array<BYTE, kHeaderSize> header{};
    const DWORD read = file.Read(header.data(), static_cast<DWORD>(header.size()));
    file.Close();
    if (read < header.size()) {
        context.result = kProfileTooShort;
        return false;
    }
    if (Tag(header, 36, "acsp")) {
        context.result = kProfileSignatureAcsp;
    } else if (Tag(header, 36, "nicc")) {
        context.result = kProfileSignatureNicc;
    } else {
        context.result = kProfileBadSignature;
        return false;
    }
    const INT signature = context.result;
    if (!Tag(header, 16, "RGB ")) {
        context.result = kProfileWrongKind;
        return false;
    }
    if (!Tag(header, 20, "XYZ ") && !Tag(header, 20, "Lab ")) {
        context.result = kProfileBadConnectionSpace;
        return false;
    }
    // The class shares its code with the colour space but is checked after the connection space: a
    // "prtr" profile that also has a bad connection space reports -7, not -6.
    if (!Tag(header, 12, "mntr") && !Tag(header, 12, "scnr")) {
        context.result = kProfileWrongKind;
        return false;
    }
    context.result = signature;
    return true;
}

} // namespace Zqpf
