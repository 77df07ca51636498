// PPD bytes through libcups into the PostScript core's stand-in: the printer's PPD is outside
// input. A PPD that reads gives a helper whose every feature answers one of its own options,
// whose attributes answer with their stated sizes, and whose options written into a DEVMODE
// read back as written.

#include "fuzz/fuzz_support.h"
#include "host/printcore/CPrintCoreHelperPS.h"
#include "host/printcore/devmode_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using plvfuzz::Check;

namespace {

// An attribute answer: S_OK with data of its type's size, or a failure.
void CheckAnswer(HRESULT hr, DWORD type, PBYTE data, DWORD size)
{
    // A failed call ends the check here, so its type, data and size are never looked at.
    if (hr != S_OK) return;
    Check(data != nullptr);
    switch (type) {
    case kADT_DWORD:
        Check(size == 4);
        break;
    case kADT_ASCII:
        // The size counts the terminator, so an empty text has size 1. Testing the size first
        // keeps size - 1 from wrapping at 0.
        Check(size >= 1 && data[size - 1] == 0);
        break;
    case kADT_UNICODE:
        // Sizes are in bytes, two to a character: an empty text has size 2, and both bytes of the
        // closing character must be zero.
        Check(size >= 2 && size % 2 == 0 && data[size - 1] == 0 && data[size - 2] == 0);
        break;
    case kADT_SIZE:
        Check(size == 8);
        break;
    case kADT_RECT:
        Check(size == 16);
        break;
    default:
        // An S_OK answer of any other type fails, so a new attribute type needs a case of its own
        // above.
        Check(false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    plvcore::CReleasePtr<plvcore::CPrintCoreHelperPS> helper(
        plvcore::CPrintCoreHelperPS::FromBytes(std::span(data, size), &error));
    if (!helper) {
        // A refused PPD must leave a reason in the error text.
        Check(!error.empty());
        return 0;
    }
    LPCSTR* features = nullptr;
    DWORD count = 0;
    Check(helper->EnumFeatures(&features, &count) == S_OK && count >= 2);
    // The buffer's length depends on the part size of this PPD's settings, so it can only be made
    // once the helper exists.
    std::vector<BYTE> bytes = plvcore::MakeDevmodeBuffer(u"Fuzz", helper->Settings().PartSize(), 0);
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    const DWORD dmSize = static_cast<DWORD>(bytes.size());
    // The default part has to be in place before the loop below reads options from the DEVMODE.
    Check(helper->Settings().WriteDefaultPart(dm, dmSize) == S_OK);
    for (const char* attribute : {"ModelName", "LanguageLevel", "NickName"}) {
        DWORD type = 0;
        PBYTE answer = nullptr;
        DWORD length = 0;
        CheckAnswer(helper->GetBaseAttribute(attribute, &type, &answer, &length), type, answer, length);
    }
    // The caps of 32 features and 8 options bound the work for one input. All features share one
    // DEVMODE, so a later feature is read after the earlier ones have been set.
    for (DWORD f = 0; f < count && f < 32; ++f) {
        LPCSTR* options = nullptr;
        DWORD n = 0;
        Check(helper->EnumOptions(features[f], &options, &n) == S_OK && n > 0);
        LPCSTR current = nullptr;
        Check(helper->GetOption(dm, dmSize, features[f], &current) == S_OK);
        // The string_view makes the search compare texts, not pointers.
        Check(std::find(options, options + n, std::string_view(current)) != options + n);
        for (const char* attribute : {"DisplayName", "DefaultOption", "OpenGroupType", "OpenUIType"}) {
            DWORD type = 0;
            PBYTE answer = nullptr;
            DWORD length = 0;
            CheckAnswer(helper->GetFeatureAttribute(features[f], attribute, &type, &answer, &length), type,
                        answer, length);
        }
        for (DWORD o = 0; o < n && o < 8; ++o) {
            for (const char* attribute : {"DisplayName", "PaperDimension", "ImageableArea"}) {
                DWORD type = 0;
                PBYTE answer = nullptr;
                DWORD length = 0;
                CheckAnswer(
                    helper->GetOptionAttribute(features[f], options[o], attribute, &type, &answer, &length),
                    type, answer, length);
            }
        }
        // The last option is set even when it lies past the 8 looked at above: with n = 20 it is
        // options[19]. The check that n > 0 keeps n - 1 in range.
        const PRINT_FEATURE_OPTION pair{features[f], options[n - 1]};
        DWORD written = 0;
        DWORD result = 0;
        Check(helper->SetOptions(dm, dmSize, FALSE, &pair, 1, &written, &result) == S_OK && written == 1);
        Check(helper->GetOption(dm, dmSize, features[f], &current) == S_OK &&
              std::string_view(current) == options[n - 1]);
        // The same pair goes in again with conflict resolution on and no count asked for. This
        // follows the read-back, since resolving may change options.
        Check(helper->SetOptions(dm, dmSize, TRUE, &pair, 1, nullptr, &result) == S_OK &&
              result <= SETOPTIONS_RESULT_CONFLICT_REMAINED);
    }
    return 0;
}
