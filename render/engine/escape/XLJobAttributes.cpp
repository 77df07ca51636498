/*
 * Stores the texts that escape calls bring for the job-owner block, seals and opens the passwords
 * in such a block, and writes the overrides held in the escape state into the job's parameters.
 * The escape handlers share one routine, which is steered by a descriptor of the target field,
 * cuts the text to a limit and sets the field's flag in the WORD at the start of the block.
 * Sealing works in place under a random key that lives as long as the process, so a block has to
 * be opened by the process that sealed it.
 */
#include "render/engine/escape/XLEscape.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/params/param_engine.h"
#include "render/shell/bridges/oem_bridges.h"

#include "platform/crypto.h"

#include <array>
#include <cstring>
#include <mutex>

namespace {

// A field of the job-owner family: where it lies, its flag, the option of "PJLInfo" that limits
// it, the range of that limit and its default.
struct COwnerField
{
    // Counted from the start of the block, whose first two bytes are the flags.
    size_t offset;
    size_t size;
    WORD flag;
    WORD function;
    // Null where no limit is looked up; FieldLimit then answers the fallback straight away.
    const char* limitOption;
    LONG most;
    // The 0 given for the billing ID and the document name is never used as a limit: FieldLimit
    // replaces it by a length that depends on the device type.
    LONG fallback;
    bool password;
    // Set for the job owner alone. For the other fields an empty text is stored and flagged like
    // any other, which clears the previous one.
    bool emptyRefused;
};

constexpr COwnerField kJobOwner{kXLOwnerJobOwner, kXLOwnerFieldSize, kXLOwnerHasJobOwner, 4368, "JOAU", 64, 32,
                                false, true};
constexpr COwnerField kAccountId{kXLOwnerAccountId, kXLOwnerFieldSize, kXLOwnerHasAccountId, 4369, "DAID", 64, 32,
                                 false, false};
constexpr COwnerField kPassword{kXLOwnerPassword, kXLOwnerFieldSize, kXLOwnerHasPassword, 4370, nullptr, 0, 12,
                                true, false};
constexpr COwnerField kBillingId{kXLOwnerBillingId, kXLOwnerFieldSize, kXLOwnerHasBillingId, 4371, "ACID", 64, 0,
                                 false, false};
constexpr COwnerField kBillingPassword{kXLOwnerBillingPassword, kXLOwnerFieldSize, kXLOwnerHasBillingPassword, 4372,
                                       nullptr, 0, 12, true, false};
constexpr COwnerField kLoginName{kXLOwnerLoginName, kXLOwnerLoginNameSize, kXLOwnerHasLoginName, 4373, "LUNA", 260,
                                 255, false, false};
constexpr COwnerField kDocName{kXLOwnerDocName, kXLOwnerDocNameSize, kXLOwnerHasDocName, 4374, "ACNA", 260, 0, false,
                               false};

// A failed option lookup counts as "not a printer", so the field then gets the longer of its two
// fallback lengths.
bool IsPrinterDevice(XLPDEV* pdev)
{
    char type[64] = {};
    return OemGetCurrentOption(pdev->pluginPdev, "pfsst_DeviceType", sizeof type, type) &&
           std::strcmp(type, "Printer") == 0;
}

// L: the description's limit when it lies within the field's range, else the field's default.
LONG FieldLimit(XLPDEV* pdev, const COwnerField& field)
{
    LONG fallback = field.fallback;
    if (field.offset == kXLOwnerBillingId) fallback = IsPrinterDevice(pdev) ? 8 : 24;
    if (field.offset == kXLOwnerDocName) fallback = IsPrinterDevice(pdev) ? 12 : 64;
    if (!field.limitOption) return fallback;
    LONG limit = 0;
    // A limit outside 1 to `most` is dropped, not clamped: for the account ID 64 is taken as it
    // is, while 65 or 0 gives the fallback of 32.
    if (OemGetPjlMaxLength(pdev->pluginPdev, field.limitOption, &limit) && limit >= 1 && limit <= field.most)
        return limit;
    return fallback;
}

// Answers 1 when the field was stored, 0 when the gate, the private function check or an input
// size of 0 stops it, and -1 for missing arguments, a refused empty text or a failed conversion.
// The block changes only on the way to 1, because the new value is built completely in a local
// buffer first.
LONG StoreOwnerField(XLPDEV* pdev, ULONG inputSize, const BYTE* input, bool query, const COwnerField& field)
{
    if (!pdev) return -1;
    // A query is answered before the input is looked at, so it may come without one.
    if (query) return pdev->escapeState.gateOpen ? 1 : 0;
    if (!input) return -1;
    if (!pdev->escapeState.gateOpen || XLCheckPrivateFunction(pdev, field.function, nullptr) != 0) return 0;
    const char* text = reinterpret_cast<const char*>(input);
    // The input need not end in a zero byte; the scan stops at the input size.
    const size_t length = strnlen(text, inputSize);
    if (field.emptyRefused && length == 0) return -1;
    const LONG limit = FieldLimit(pdev, field);
    BYTE* target = pdev->jobOwner + field.offset;
    if (field.password) {
        // The password is kept as the drivers send it to the device: scrambled and encoded, from
        // its first 12 bytes.
        char plain[kXLOwnerPasswordChars + 1] = {};
        if (XLCopyLimitedText(inputSize, text, sizeof plain, plain) != 1) return 0;
        // Twelve bytes become 16 base64 characters, and the terminating zero makes 17.
        char encoded[17] = {};
        const int made = OemBase64Field(plain, encoded, sizeof encoded);
        // A plain memset on a buffer that is not read again may be optimised away; explicit_bzero
        // is not.
        explicit_bzero(plain, sizeof plain);
        if (!made) return -1;
        std::memset(target, 0, field.size);
        std::memcpy(target, encoded, sizeof encoded);
        explicit_bzero(encoded, sizeof encoded);
    } else {
        std::array<char, 262> limited{};
        // One more than the limit, for the terminating zero. With a limit of 32, a text of 40
        // characters keeps 32 and 33 bytes are copied to the block.
        const size_t room = static_cast<size_t>(limit) + 1;
        // Guards both copies below: the largest limit in the descriptors, 260, needs 261 of the
        // 262 bytes here, and the field in the block must be as large.
        if (room > limited.size() || room > field.size) return -1;
        if (XLCopyLimitedText(inputSize, text, static_cast<ULONG>(room), limited.data()) != 1) return 0;
        // Clears the whole field, so that no tail of a longer earlier text stays behind a shorter
        // one.
        std::memset(target, 0, field.size);
        std::memcpy(target, limited.data(), room);
    }
    WORD flags = 0;
    // Copied by memcpy because the block is a plain byte array. The flag is added to those already
    // there, so fields can arrive in any order.
    std::memcpy(&flags, pdev->jobOwner, sizeof flags);
    flags |= field.flag;
    std::memcpy(pdev->jobOwner, &flags, sizeof flags);
    return 1;
}

// --- sealing ----------------------------------------------------------------------------------
// A sealed field: a marker byte that no text starts with, the nonce, the 17 bytes of the encoded
// password and the tag. 1 + 12 + 17 + 16 = 46 bytes of the field's 65.
constexpr BYTE kSealedMarker = 0x01;
constexpr size_t kNonceBytes = kPlvGcmNonceBytes;
constexpr size_t kPlainBytes = 17;
constexpr size_t kTagBytes = kPlvGcmTagBytes;
constexpr size_t kSealedBytes = 1 + kNonceBytes + kPlainBytes + kTagBytes;
// Stops the build if the nonce or the tag ever outgrows the field, since sealing is done in place.
static_assert(kSealedBytes <= kXLOwnerFieldSize);

struct CSealKey
{
    BYTE bytes[kPlvAesKeyBytes] = {};
    // Stays false when no random bytes could be had. The call below is not repeated, so every
    // later seal and unseal in this process then fails.
    bool made = false;
};

// The key exists only in this process: made at random once, when the renderer first needs it.
const CSealKey& SealKey()
{
    static CSealKey key;
    static std::once_flag once;
    std::call_once(once, [] { key.made = PlvRandomBytes(key.bytes, sizeof key.bytes); });
    return key;
}

// The field's offset is bound into the seal, so that one password field cannot stand for the other.
bool Seal(BYTE* field, size_t offset)
{
    const CSealKey& key = SealKey();
    if (!key.made) return false;
    BYTE plain[kPlainBytes] = {};
    // Takes 16 characters and leaves the 17th byte zero. The marker is not looked at here, so a
    // block must be sealed once only before it is opened again.
    std::memcpy(plain, field, kPlainBytes - 1);
    BYTE sealed[kSealedBytes] = {};
    sealed[0] = kSealedMarker;
    BYTE* nonce = sealed + 1;
    BYTE* cipher = nonce + kNonceBytes;
    BYTE* tag = cipher + kPlainBytes;
    const BYTE aad[2] = {static_cast<BYTE>(offset), static_cast<BYTE>(offset >> 8)};
    // Each seal draws a new nonce: under GCM, a nonce used twice with the same key breaks the
    // protection.
    const bool ok = PlvRandomBytes(nonce, kNonceBytes) &&
                    PlvAesGcmSeal(key.bytes, nonce, aad, sizeof aad, plain, kPlainBytes, cipher, tag);
    explicit_bzero(plain, sizeof plain);
    if (!ok) return false;
    std::memset(field, 0, kXLOwnerFieldSize);
    std::memcpy(field, sealed, sizeof sealed);
    return true;
}

// Opens into a local buffer and replaces the field only when the tag matches. A field without the
// marker, one sealed by another process or one moved from the other password's place is refused.
bool Unseal(BYTE* field, size_t offset)
{
    const CSealKey& key = SealKey();
    if (!key.made || field[0] != kSealedMarker) return false;
    const BYTE* nonce = field + 1;
    const BYTE* cipher = nonce + kNonceBytes;
    const BYTE* tag = cipher + kPlainBytes;
    const BYTE aad[2] = {static_cast<BYTE>(offset), static_cast<BYTE>(offset >> 8)};
    BYTE plain[kPlainBytes] = {};
    const bool ok = PlvAesGcmOpen(key.bytes, nonce, aad, sizeof aad, cipher, kPlainBytes, tag, plain);
    if (ok) {
        std::memset(field, 0, kXLOwnerFieldSize);
        plain[kPlainBytes - 1] = 0;
        std::memcpy(field, plain, kPlainBytes);
    }
    explicit_bzero(plain, sizeof plain);
    return ok;
}

constexpr std::pair<size_t, WORD> kPasswordFields[] = {{kXLOwnerPassword, kXLOwnerHasPassword},
                                                       {kXLOwnerBillingPassword, kXLOwnerHasBillingPassword}};

} // namespace

namespace {

// Seals or opens each password field that is flagged or holds anything; a field the step fails on
// is cleared with its flag, so that nothing half-done is handed on.
bool ForEachPassword(BYTE* info, bool (*step)(BYTE*, size_t))
{
    if (!info) return false;
    WORD flags = 0;
    std::memcpy(&flags, info, sizeof flags);
    bool ok = true;
    for (const auto& [offset, flag] : kPasswordFields) {
        BYTE* field = info + offset;
        // A flagged field is handled even when it is empty, so an empty password is sealed too. A
        // field without a flag is still handled if its first byte is set, so that a stray password
        // does not stay readable.
        if (!(flags & flag) && field[0] == 0) continue;
        // A failure does not end the loop; the other password still gets its turn, and the result
        // is false if either failed.
        if (!step(field, offset)) {
            std::memset(field, 0, kXLOwnerFieldSize);
            flags = static_cast<WORD>(flags & ~flag);
            ok = false;
        }
    }
    std::memcpy(info, &flags, sizeof flags);
    return ok;
}

} // namespace

bool XLSealOwnerPasswords(BYTE* info)
{
    return ForEachPassword(info, Seal);
}

bool XLUnsealOwnerPasswords(BYTE* info)
{
    return ForEachPassword(info, Unseal);
}

// Zero-fills the field and copies at most fieldSize - 1 bytes, so the result is always terminated:
// a field of 13 keeps 12 characters of a longer text. The check for size 0 also keeps that
// subtraction from wrapping.
int XLCopyLimitedText(ULONG inputSize, const char* text, ULONG fieldSize, char* field)
{
    if (inputSize == 0 || !text || !field || fieldSize == 0) return 0;
    const size_t length = strnlen(text, inputSize);
    const size_t kept = length < fieldSize - 1 ? length : fieldSize - 1;
    std::memset(field, 0, fieldSize);
    std::memcpy(field, text, kept);
    return 1;
}

// The handlers leave the output buffer unused; the outcome is the return value alone.
LONG XLPescJobOwner(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG, BYTE*, bool query)
{
    return StoreOwnerField(pdev, inputSize, input, query, kJobOwner);
}

LONG XLPescAccountId(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG, BYTE*, bool query)
{
    return StoreOwnerField(pdev, inputSize, input, query, kAccountId);
}

LONG XLPescJobOwnerPassword(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG, BYTE*, bool query)
{
    return StoreOwnerField(pdev, inputSize, input, query, kPassword);
}

LONG XLPescBillingId(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG, BYTE*, bool query)
{
    return StoreOwnerField(pdev, inputSize, input, query, kBillingId);
}

LONG XLPescBillingIdPassword(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG, BYTE*, bool query)
{
    return StoreOwnerField(pdev, inputSize, input, query, kBillingPassword);
}

LONG XLPescLoginName(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG, BYTE*, bool query)
{
    return StoreOwnerField(pdev, inputSize, input, query, kLoginName);
}

LONG XLPescDocName(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG, BYTE*, bool query)
{
    return StoreOwnerField(pdev, inputSize, input, query, kDocName);
}

// Answers 1 unless the gate is open and the feature behind one of the three known ids is reported
// as not changeable.
int XLIsCustomizable(XLPDEV* pdev, WORD id)
{
    if (!pdev || !pdev->escapeState.gateOpen) return 1;
    const char* feature = id == 264 ? "ImageOrder" : id == 294 ? "NupOrientation" : id == 295 ? "MultipleUp" : nullptr;
    if (!feature) return 1;
    return XLIsNotChangeable(pdev, feature) ? 0 : 1;
}

// Needs all three arguments, though the session is only tested for null.
int XLApplyParamOverrides(XLSessionState* session, XLPDEV* pdev, XLPrivateEscapeState* o)
{
    if (!session || !o || !pdev) return -1;
    o->applied = 0;
    // The result of each store is dropped, so `applied` tells that the pass ran to its end, not
    // that each value was accepted.
    auto store = [pdev](WORD id, DWORD value) { (void)XLSetParam(id, pdev, &value); };
    if (o->duplexOverride != kXLNoOverride) store(16, o->duplexOverride);
    // Only the three values tested against -1 also ask XLIsCustomizable; the others are stored
    // whenever they are set.
    if (o->nupOverride != -1 && XLIsCustomizable(pdev, 295)) store(295, static_cast<DWORD>(o->nupOverride));
    if (o->imageOrderOverride != -1 && XLIsCustomizable(pdev, 264))
        store(264, static_cast<DWORD>(o->imageOrderOverride));
    if (o->nupOrientationOverride != -1 && XLIsCustomizable(pdev, 294))
        store(294, static_cast<DWORD>(o->nupOrientationOverride));
    if (o->pageCompositionOverride != kXLNoOverride) store(321, o->pageCompositionOverride);
    if (o->override296 != kXLNoOverride) store(296, o->override296);
    // The session takes the job's own colour mode (the dual-colour hue, else automatic), so
    // that every page colour the application asks for can be printed; which colour each page
    // gets is decided page by page from the request (the job layer's sheet colour).
    if (o->pageColorRequested && o->gateOpen && XLCheckPrivateFunction(pdev, 4355, nullptr) == 0)
        store(270, XLJobColorMode(pdev));
    o->applied = 1;
    return 0;
}
