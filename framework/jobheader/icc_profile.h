#pragma once
// The check of a colour-profile file that a user picks for the device: its path must fit the
// feature that keeps it, and the file must be an RGB monitor or scanner profile.

#include "platform/types.h"

#include <string>

namespace Zqpf {

class IDeviceModelMgr;

// Result codes of CheckICCProfile.
inline constexpr INT kProfileSignatureAcsp = 1; // a profile with the "acsp" signature
inline constexpr INT kProfileSignatureNicc = 2; // a profile with the "nicc" signature
inline constexpr INT kProfileCannotOpen = -2;
inline constexpr INT kProfileTooShort = -3;
inline constexpr INT kProfileBadSignature = -5;
inline constexpr INT kProfileWrongKind = -6; // not RGB, or not a monitor or scanner profile
inline constexpr INT kProfileBadConnectionSpace = -7;
inline constexpr INT kProfileBadPathLength = -10;

struct CheckICCProfileContext
{
    std::string feature; // the feature that keeps the path; its "*MaxLength:" bounds it
    std::u16string path; // the profile file (a Windows path)
    IDeviceModelMgr* model = nullptr;
    INT result = 0; // out
};

// True when the path's UTF-8 form has 1 to "*MaxLength:" bytes (260 when the feature gives no
// limit) and the file's 132-byte header has the signature "acsp" or "nicc", the data colour space
// "RGB ", the connection space "XYZ " or "Lab " and the class "mntr" or "scnr"; the result is
// then 1 or 2. False with a negative result otherwise. The file is only read, and closed on
// every path.
bool CheckICCProfile(CheckICCProfileContext& context);

} // namespace Zqpf
