/*
 * Reads and writes the numbered parameters of a renderer context. A read tries the captured
 * overrides, then the model, then the default image at the place the parameter table gives, and
 * last a neutral value. The result is then checked against a governing parameter, which is itself
 * read through XLReadParam. That recursion ends after one level because the governing identifiers
 * 20, 270, 271, 293 and 336 have no governing parameter of their own; a new dependency must keep
 * it free of cycles. XLInitParamOverrides lays down the zero-terminated override list that reads
 * walk first.
 */
#include "render/engine/params/param_engine.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/params/param_model.h"

#include "platform/gdi.h"

#include <cstddef>
#include <cstring>

namespace {

// The override template: identifier and type of each captured parameter, in capture order.
constexpr XLParamOverride kOverrideTemplate[kXLOverrideCount + 1] = {
    {0, 455, 8, 0}, {0, 270, 8, 0}, {0, 454, 8, 0}, {0, 1335, 1, 0}, {0, 346, 8, 0},
    {0, 20, 2, 0},  {0, 21, 2, 0},  {0, 292, 8, 0}, {0, 17, 2, 0},   {0, 1307, 1, 0},
    {0, 467, 8, 0}, {0, 291, 8, 0}, {0, 0, 0, 0},
};

// The shared empty text of a text parameter that has no value anywhere.
constexpr WCHAR kEmptyText[1] = {0};

// DefaultValue refuses these identifiers, so a numeric one that the model does not hold reads as
// the neutral value. The second range runs to 2560, whereas XLParamBitMask gives masks up to 2504.
bool IsBitIdentifier(WORD id)
{
    return (id >= 1281 && id <= 1376) || (id >= 2305 && id <= 2560) || (id >= 4097 && id <= 4160) ||
           (id >= 4609 && id <= 4640);
}

} // namespace

// Two nested walks, each ended by a sentinel: a range with null entries ends the outer one, an
// entry with identifier 0 the inner one. *block is written on a hit and otherwise left alone.
const XLParamEntry* XLFindParamEntry(WORD id, WORD* block)
{
    for (const XLParamRange* range = kXLParamRanges; range->entries; ++range) {
        if (id < range->lowest || id > range->highest) continue;
        for (const XLParamEntry* e = range->entries; e->id != 0; ++e) {
            if (e->id == id) {
                *block = range->block;
                return e;
            }
        }
        // The first range that spans the identifier decides, even when it lacks the entry, so an
        // identifier must not depend on a later overlapping range.
        return nullptr;
    }
    return nullptr;
}

namespace {

WORD StoredWidth(WORD storageType)
{
    switch (storageType) {
    case kXLTypeByte:
        return 1;
    case kXLTypeShort:
    case kXLTypeUShort:
        return 2;
    default:
        return 4;
    }
}

// Copies the low-order bytes, as the platform is little-endian: 10000 (0x2710) in two bytes is 10
// 27. The cap at 8 keeps the copy within the source number, and the caller's buffer must hold the
// width asked for.
void PutValue(void* value, UINT64 number, DWORD width)
{
    const DWORD n = width > 8 ? 8 : width;
    std::memcpy(value, &number, n);
}

// The image default of a looked-up parameter in `width` bytes (the width in use).
bool DefaultValue(const XLParamInfo& info, WORD id, DWORD width, void* value, DWORD* length)
{
    if (id == 14 || (id >= 392 && id <= 403) || IsBitIdentifier(id)) return false;
    if (id == 311) {
        // The member is the header font's escapement; the image's font must not be turned
        // differently for its characters than for its lines.
        const BYTE* image = info.image;
        WORD block = 0;
        const XLParamEntry* font = XLFindParamEntry(304, &block);
        // The font's location is an offset into its own block, so it can be applied to info.image
        // when both parameters share that block.
        if (!font || block != info.block) return false;
        LONG escapement = 0, orientation = 0;
        std::memcpy(&escapement, image + font->location + offsetof(LOGFONTW, lfEscapement), 4);
        std::memcpy(&orientation, image + font->location + offsetof(LOGFONTW, lfOrientation), 4);
        if (escapement != orientation) return false;
    }
    const BYTE* field = info.image + info.location;
    if (info.type == kXLTypeText) {
        // The value delivered is a pointer into the image, not a copy of the text. Capacity is in
        // bytes, hence the halving, and it bounds the scan if no terminator is found. The length
        // is in bytes with the terminator, so five characters give 12.
        const auto* text = reinterpret_cast<const WCHAR*>(field);
        DWORD characters = 0;
        while (characters < info.capacity / 2u && text[characters] != 0) ++characters;
        std::memcpy(value, &text, sizeof text);
        *length = 2 * characters + 2;
        return true;
    }
    if (info.type == kXLTypeLogFont) return false;
    const DWORD stored = StoredWidth(info.storageType);
    // A narrower request cuts the stored value, and a wider one is filled with zeros, not with the
    // sign: a stored short of -1 read at width 4 gives 65535.
    const DWORD n = width < stored ? width : stored;
    UINT64 number = 0;
    std::memcpy(&number, field, n);
    PutValue(value, number, width);
    *length = width;
    return true;
}

// Asks with length 0, which lets the table choose type and width, and widens the answer with zeros
// to a DWORD. *out is untouched on failure.
WORD ReadGoverning(XLPDEV* pdev, WORD id, DWORD* out)
{
    WORD type = 0;
    DWORD length = 0;
    BYTE value[8] = {};
    const WORD status = XLReadParam(id, pdev, &type, &length, value);
    if (status != kXLParamOk) return status;
    UINT64 number = 0;
    std::memcpy(&number, value, length > 8 ? 8 : length);
    *out = static_cast<DWORD>(number);
    return kXLParamOk;
}

// The value of the governing parameter `id`, or none when it cannot be read.
bool Governing(XLPDEV* pdev, WORD id, DWORD* value)
{
    return ReadGoverning(pdev, id, value) == kXLParamOk;
}

// An unreadable 293 counts as no, the same as a value other than 2 or 4.
bool IcmCounts(XLPDEV* pdev)
{
    DWORD icm = 0;
    return Governing(pdev, 293, &icm) && (icm == 2 || icm == 4);
}

const BYTE* DefaultImageFor(const XLPDEV* pdev, WORD block)
{
    return XLDefaultImage(block, pdev && pdev->colorDevice == 1);
}

} // namespace

// For a text, 8 is the size of the pointer handed over, not the length of the text. The answer 0
// marks a type that cannot be exchanged, and XLLookupParam then reports the parameter as not
// found.
WORD XLParamWidth(WORD type)
{
    switch (type) {
    case kXLTypeFlag:
    case kXLTypeLong:
    case kXLTypeULong:
    case kXLTypeLogFontMember:
        return 4;
    case kXLTypeShort:
    case kXLTypeUShort:
        return 2;
    case kXLTypeText:
    case kXLTypeLogFont:
        return 8;
    case kXLTypeByte:
        return 1;
    default:
        return 0;
    }
}

bool XLLookupParam(const XLPDEV* pdev, WORD id, XLParamInfo* info)
{
    WORD block = 0;
    const XLParamEntry* entry = XLFindParamEntry(id, &block);
    if (!entry) return false;
    // A nonzero exchange type overrides the storage type for callers. A field stored as a byte but
    // exchanged as a ULONG has width 4 here, while storageType is passed on so that DefaultValue
    // reads just the one stored byte.
    const WORD type = entry->exchangeType ? entry->exchangeType : entry->storageType;
    const WORD width = XLParamWidth(type);
    if (width == 0) return false;
    // A null info turns the call into a plain test for existence, as XLGetParam uses it.
    if (info) {
        info->type = type;
        info->width = width;
        info->capacity = entry->capacity;
        info->storageType = entry->storageType;
        info->block = block;
        info->location = entry->location;
        info->image = DefaultImageFor(pdev, block);
    }
    return true;
}

bool XLParamBitMask(WORD id, DWORD* mask)
{
    WORD first = 0;
    if (id >= 1281 && id <= 1376)
        first = 1281;
    else if (id >= 2305 && id <= 2504)
        first = 2305;
    else if (id >= 4097 && id <= 4160)
        first = 4097;
    else if (id >= 4609 && id <= 4640)
        first = 4609;
    else
        return false;
    // Bits restart every 32 identifiers: 1281 and 1313 both give mask 1, and 1376 (offset 95, bit
    // 31) gives 0x80000000. The mask alone therefore does not tell which group of 32 is meant.
    if (mask) *mask = 1u << ((id - first) % 32);
    return true;
}

bool XLNeutralParamValue(WORD id, WORD type, DWORD width, void* value, DWORD* length)
{
    // This comes before the switch because 270 is neutral at 1, in two bytes whatever type and
    // width were asked. Dependents that test for 1 see that value when 270 has no other source.
    if (id == 270) {
        PutValue(value, 1, 2);
        *length = 2;
        return true;
    }
    if (id == 29244 || id == 29245) {
        const DWORD n = width ? width : 4;
        PutValue(value, 10000, n);
        *length = n;
        return true;
    }
    // The width written follows the type and not the `width` argument, so a ULONG asked for in two
    // bytes still gets four, and *length says so. Texts and LOGFONTs have no neutral value.
    switch (type) {
    case kXLTypeFlag:
    case kXLTypeLong:
    case kXLTypeULong:
    case kXLTypeUnused:
    case kXLTypeLogFontMember:
        PutValue(value, 0, 4);
        *length = 4;
        return true;
    case kXLTypeShort:
    case kXLTypeUShort:
        PutValue(value, 0, 2);
        *length = 2;
        return true;
    case kXLTypeByte:
        PutValue(value, 0, 1);
        *length = 1;
        return true;
    default:
        return false;
    }
}

// Parameter 346 is forced to 0 unless 20 reads 600, and 8205 is replaced when 336 reads 1. If the
// governing value cannot be read, the value stays as it is, the reverse of XLCheckParamDependency,
// where an unreadable one disallows the parameter.
void XLAdjustSpecialParam(XLPDEV* pdev, WORD id, void* value, DWORD width)
{
    DWORD governing = 0;
    if (id == 346) {
        if (Governing(pdev, 20, &governing) && governing != 600) PutValue(value, 0, width);
    } else if (id == 8205) {
        if (Governing(pdev, 336, &governing) && governing == 1) PutValue(value, 0x01010802, width);
    }
}

bool XLCheckParamDependency(XLPDEV* pdev, WORD id)
{
    DWORD governing = 0;
    if ((id >= 273 && id <= 277) || (id >= 282 && id <= 288) || id == 1303 || id == 1304 || id == 1832 ||
        id == 1833)
        return IcmCounts(pdev);
    // Both conditions must hold: with 270 at 2 and 293 at 4 the parameter counts, with 270 at 1 it
    // does not, whatever 293 says.
    if ((id >= 278 && id <= 281) || id == 291)
        return Governing(pdev, 270, &governing) && governing != 1 && IcmCounts(pdev);
    if ((id >= 392 && id <= 400) || id == 1317) return Governing(pdev, 270, &governing) && governing != 1;
    if (id == 454 || id == 1308 || id == 1311 || id == 1318)
        return Governing(pdev, 270, &governing) && governing == 1;
    // Only the low byte of 271 is compared, so 0x0108 passes as well as 8.
    if (id == 1307) return Governing(pdev, 271, &governing) && (governing & 0xFF) == 8;
    return true;
}

// *length is both input and output. Zero asks for the table's type and width; any other length
// makes the caller's *type and *length count instead. `value` must hold 8 bytes whatever the
// width, because it is cleared in full before being filled. On failure *type and *length keep what
// the caller passed.
WORD XLReadParam(WORD id, XLPDEV* pdev, WORD* type, DWORD* length, void* value)
{
    if (!type || !length || !value) return kXLParamNoValue;
    // 1. Captured values, delivered as captured.
    if (id != 0 && pdev) {
        for (const XLParamOverride* o = pdev->overrides; o->id != 0; ++o) {
            if (!o->active || o->id != id) continue;
            DWORD n = 0;
            // A caller's length of 1 to 4 is kept, and anything else is replaced by the width of
            // the captured type. The type reported is the captured one, even if the caller named
            // another. The return skips the later steps, as their adjustments were already applied
            // when the value was captured.
            if (*length >= 1 && *length <= 4) {
                n = *length;
            } else {
                n = o->type == kXLTypeShort || o->type == kXLTypeUShort ? 2 : o->type == kXLTypeByte ? 1 : 4;
                *length = n;
            }
            std::memset(value, 0, 8);
            std::memcpy(value, &o->value, n);
            *type = o->type;
            return kXLParamOk;
        }
    }
    // 2. The table, or the caller's type and width.
    XLParamInfo info{};
    const bool found = XLLookupParam(pdev, id, &info);
    WORD useType = info.type;
    DWORD width = info.width;
    if (*length != 0) {
        useType = *type;
        width = *length;
    } else if (!found) {
        useType = kXLTypeUShort;
        width = 0;
    }
    std::memset(value, 0, 8);
    DWORD delivered = width;
    bool haveValue = false;
    if (useType == kXLTypeText) {
        // 3. Texts: the model's pooled text, else the image's, else the empty text.
        const WCHAR* text = nullptr;
        // What is stored is the pointer itself, so the caller does not own the text. The delivered
        // length becomes the text's byte count when the image supplies it; for a pooled or empty
        // text it remains the requested width.
        if (XLModelGetText(pdev, id, &text) && text) {
            std::memcpy(value, &text, sizeof text);
        } else {
            const WCHAR* empty = kEmptyText;
            std::memcpy(value, &empty, sizeof empty);
            if (found) {
                DWORD textLength = 0;
                BYTE image[8] = {};
                if (DefaultValue(info, id, width, image, &textLength)) {
                    std::memcpy(value, image, 8);
                    delivered = textLength;
                }
            }
        }
        haveValue = true;
    } else if (useType == kXLTypeLogFont) {
        // 4. LOGFONTs: zeros over the width; the model is not asked.
        haveValue = true;
    } else {
        // 5. Numbers: the model, the image, the neutral value.
        DWORD number = 0;
        // The model delivers at most four bytes, so for a wider request the upper bytes stay zero
        // from the clearing above.
        if (XLModelGetInt(pdev, id, &number)) {
            PutValue(value, number, width < 4 ? width : 4);
            haveValue = true;
        } else if (found && DefaultValue(info, id, width, value, &delivered)) {
            haveValue = true;
        } else if (XLNeutralParamValue(id, useType, width, value, &delivered)) {
            haveValue = true;
        }
    }
    if (!haveValue) return kXLParamNoValue;
    if (id == 346 || id == 8205) {
        // 6. Derived parameters.
        XLAdjustSpecialParam(pdev, id, value, delivered);
    } else if (!XLCheckParamDependency(pdev, id)) {
        // 7. A value its governing parameter does not allow reads as the neutral value.
        std::memset(value, 0, 8);
        // The clearing before this matters because the neutral value may be narrower than the one
        // it replaces. A disallowed text or LOGFONT has no neutral value and ends as no value.
        if (!XLNeutralParamValue(id, useType, width, value, &delivered)) return kXLParamNoValue;
    }
    // 8.
    *type = useType;
    *length = delivered;
    return kXLParamOk;
}

// Returns the value widened with zeros, so a short of -1 comes back as 65535 and the caller must
// narrow it again. A text comes back as its pointer. The answer 0 stands for a failure as well as
// for a value of zero.
UINT64 XLGetParam(XLPDEV* pdev, WORD id, WORD type)
{
    if (!pdev) return 0;
    const DWORD typeWidth = XLParamWidth(type);
    switch (type) {
    case kXLTypeFlag:
    case kXLTypeLong:
    case kXLTypeULong:
    case kXLTypeShort:
    case kXLTypeUShort:
    case kXLTypeByte:
    case kXLTypeText:
        break;
    default:
        return 0;
    }
    WORD readType = type;
    // For an identifier outside the table the length is 0, which leaves type and width to the
    // fallback in XLReadParam.
    DWORD length = XLLookupParam(pdev, id, nullptr) ? typeWidth : 0;
    BYTE value[8] = {};
    if (XLReadParam(id, pdev, &readType, &length, value) != kXLParamOk) return 0;
    if (type == kXLTypeText) {
        // A captured value answers with its own type, so this check keeps a number from being
        // taken for a text pointer.
        if (readType != kXLTypeText) return 0;
        const WCHAR* text = nullptr;
        std::memcpy(&text, value, sizeof text);
        return reinterpret_cast<UINT64>(text);
    }
    UINT64 number = 0;
    std::memcpy(&number, value, typeWidth);
    return number;
}

WORD XLSetParam(WORD id, XLPDEV* pdev, const DWORD* value)
{
    XLParamInfo info{};
    if (!value || !XLLookupParam(pdev, id, &info)) return kXLParamNoValue;
    // A text or a font cannot be stored as a number; reporting success would lose it.
    if (info.type == kXLTypeText || info.type == kXLTypeLogFont) return kXLParamNoValue;
    // The store goes to the model alone. While a capture of the same identifier is active,
    // XLReadParam keeps returning the captured value, until XLInitParamOverrides resets the list.
    return XLModelSetInt(pdev, id, *value) ? kXLParamOk : kXLParamNoValue;
}

void XLInitParamOverrides(XLPDEV* pdev, bool capture)
{
    if (!pdev) return;
    // The template resets every active mark and brings the terminating zero entry. This must come
    // before the loop, or the reads below would return the old captures instead of current values.
    std::memcpy(pdev->overrides, kOverrideTemplate, sizeof kOverrideTemplate);
    pdev->stateFlags &= ~kXLStateOverridesCaptured;
    if (!capture) return;
    // Each entry becomes active as soon as it is read and feeds the reads after it, so the
    // template's order matters: 454 and 291 are checked against the captured 270, while 346 comes
    // before 20 and is adjusted by the uncaptured one.
    for (XLParamOverride* o = pdev->overrides; o->id != 0; ++o) {
        WORD type = 0;
        DWORD length = 0;
        BYTE value[8] = {};
        // A parameter that cannot be read stays inactive, and later reads of it take the ordinary
        // path.
        if (XLReadParam(o->id, pdev, &type, &length, value) != kXLParamOk) continue;
        o->active = 1;
        std::memcpy(&o->value, value, sizeof o->value);
    }
    pdev->stateFlags |= kXLStateOverridesCaptured;
}

// The fixed identifiers are tested first, so they are secret whatever the model says and need
// nothing from the context. The model is asked about the remaining ones.
bool XLIsSecretParam(XLPDEV* pdev, WORD id)
{
    static constexpr WORD kPasswords[] = {1858, 5159, 5160, 5161, 5175, 5181, 5182, 5185};
    // The texts that name a person or an account: the job's user names, the account user name,
    // and the fax sender's code, the destinations, the sender's name, address and numbers.
    static constexpr WORD kPersonal[] = {5121, 5150, 5174, 1805, 1806, 1820, 1821, 1822, 1823};
    for (const WORD password : kPasswords)
        if (id == password) return true;
    for (const WORD personal : kPersonal)
        if (id == personal) return true;
    if (id >= 29185 && id <= 29192) return true;
    return XLModelIsSecret(pdev, id);
}
