#pragma once
// The renderer parameter engine: the value of parameter N for a renderer context.
//
// A value comes, in this order, from the context's captured overrides (twelve parameters frozen
// for a job), the settings-interface device model manager of the context's plug-in PDEV, the
// default image of the parameter's block (param_table.h; the colour or the monochrome image by
// the context's colour byte: monochrome only for 1), and a neutral value (0, the empty text, a
// few fixed exceptions). Two special parameters are then derived from others (346 from the
// print quality 20, 8205 from the print type 336), and dependency rules replace a value by its
// neutral value when the parameter governing it does not allow it (the colour adjustments
// count only under ICM modes 2 and 4, black-and-white output refuses the colour ones, ...).
// A captured value passes no rule.
//
// Status codes (16 bits): kXLParamOk, value delivered; kXLParamNoValue, no value (identifier
// not in the tables and no width given, value refused, nothing to deliver, a refused store).
// Reading never allocates: a text is delivered as a pointer into the settings model's storage
// (valid while the model lives), into a default image (constant), or to a shared empty text.
// The engine takes no lock; a context is used by one thread at a time.

#include "render/engine/params/param_table.h"

#include "platform/types.h"

struct XLPDEV;

inline constexpr WORD kXLParamOk = 0;
inline constexpr WORD kXLParamNoValue = 0x10;

// What the table says of one parameter for a context.
struct XLParamInfo
{
    WORD type;         // the effective type: the exchange type, else the storage type
    WORD width;        // bytes exchanged: 4 (types 1, 4, 5, 10), 2 (2, 3), 8 (6, 9), 1 (8)
    WORD capacity;     // texts and LOGFONTs: bytes with the terminator
    WORD storageType;  // the type in the image
    WORD block;        // 0, 1 or 2
    WORD location;     // the field's offset in the block
    const BYTE* image; // the block's default image for the context (colour or monochrome)
};

// The width in which a value of `type` is exchanged; 0 for a type that no value has.
WORD XLParamWidth(WORD type);

// True with *info filled when the tables know `id` with a usable type (not 0, 7 or above 10).
// A null context reads the colour images.
bool XLLookupParam(const XLPDEV* pdev, WORD id, XLParamInfo* info);

// Reads parameter `id`. With *length 0 the table decides the type and width (an identifier the
// table does not know is then type 3 of width 0); with a nonzero *length the caller's *type and
// *length stand instead. `value` must hold 8 bytes: it receives the value in its width (for
// texts and LOGFONTs a pointer). On success *type and *length are written back (a text from a
// default image reports its size in bytes with the terminator). A captured override is
// delivered in the width of its type (or the caller's *length when that is 1 to 4).
WORD XLReadParam(WORD id, XLPDEV* pdev, WORD* type, DWORD* length, void* value);

// The parameter as an integer, zero-extended (types 1, 4, 5: 4 bytes; 2, 3: 2; 8: 1), or for
// type 6 the pointer to the text; 0 for any other type, a null context or a failed read (so a
// caller cannot tell 0 from failure: XLReadParam tells). A parameter the table does not know
// is read with the table's type of width 0 (and so gives 0 unless it is captured).
UINT64 XLGetParam(XLPDEV* pdev, WORD id, WORD type);

// Stores the 32-bit *value of parameter `id` in the settings model (SetDdmIntValue). kXLParamOk
// when the model took it; kXLParamNoValue when the table does not know the identifier, for a
// text or LOGFONT parameter (stored only through their own adapters' text calls), without a
// settings model, or when the model refused it. A captured override of the same identifier is
// not touched: readers see the stored value only after the next capture.
WORD XLSetParam(WORD id, XLPDEV* pdev, const DWORD* value);

// Copies the override template over the context's list and clears kXLStateOverridesCaptured;
// with `capture`, reads every entry in list order (the table decides type and width; each read
// reaches the settings model, since the entries are still inactive), marks each readable one
// active with its value, and sets the flag. A null context is ignored.
void XLInitParamOverrides(XLPDEV* pdev, bool capture);

// Steps of the read, for the effective value and the tests.
// The bit of a bit identifier; false outside 1281-1376, 2305-2504, 4097-4160 and 4609-4640.
bool XLParamBitMask(WORD id, DWORD* mask);
// The neutral value of a parameter in the width in use (`width`, 0: the type's) into `value`;
// *length receives its width. False for texts and LOGFONTs, which have none.
bool XLNeutralParamValue(WORD id, WORD type, DWORD width, void* value, DWORD* length);
// Applies the special rules of 346 and 8205 to `value` (of `width` bytes).
void XLAdjustSpecialParam(XLPDEV* pdev, WORD id, void* value, DWORD width);
// True when the value of `id` may stand under the parameters that govern it.
bool XLCheckParamDependency(XLPDEV* pdev, WORD id);

// The default image of `block` (0, 1, 2) for a colour (`monochrome` false) or a monochrome
// device; block 1 has one image. Constant, built at first use.
const BYTE* XLDefaultImage(WORD block, bool monochrome);

// True for a secret parameter, whose value is never written or shown: the password and PIN
// settings of the settings interface (1858, 5159-5161, 5175, 5181, 5182, 5185, 29185-29192),
// the texts that name a person or an account (the user names 5121 and 5150, the account user
// name 5174, the fax sender's code 1805, destinations 1806, name, address and numbers 1820 to
// 1823) and every setting the settings model keeps in a feature marked "*Security: Encrypt".
bool XLIsSecretParam(XLPDEV* pdev, WORD id);

// The parameters the renderer reads, with the type in which it reads each (ids in the order
// the renderer's tables list them; 29253, which has no entry, is read with a type its caller
// gives and is not listed).
struct XLReadParamSpec
{
    WORD id;
    WORD type;
};
extern const XLReadParamSpec kXLRendererParams[];
extern const size_t kXLRendererParamCount;
