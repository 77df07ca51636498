#pragma once
// The print core's helper interfaces, as the Unidrv and the PostScript core drivers offer them
// to the driver's plug-ins, with the records and codes they take.
//
// The helpers answer for the core's own description of the printer (the GPD under Unidrv, the
// PPD under PostScript): its features and options, the options held in a DEVMODE and the
// core's current settings, font substitution, and under PostScript the PPD's attributes. The
// framework's GPD and PPD device models pass their calls on unchanged; the host's stand-ins
// (host/printcore/) implement them over description files of their own.
//
// Conventions of every operation:
// - Keywords are narrow texts compared byte for byte. Texts, arrays and attribute data that a
//   helper hands out belong to the helper and stay valid while it lives, unless the operation
//   says otherwise; callers never free them.
// - A DEVMODE argument is a whole DEVMODE (the public part, then the core's private part, then
//   the plug-in's) in a buffer of `size` bytes; a null DEVMODE with size 0 names the core's
//   current settings.
// - Failures answer HRESULTs and leave out-parameters unchanged. No operation throws.

#include "platform/devmode.h"
#include "platform/types.h"
#include "platform/unknwn.h"

// One feature and the option to set it to, as the core helpers' SetOptions take them: two
// narrow keyword texts owned by the caller.
struct PRINT_FEATURE_OPTION
{
    LPCSTR pszFeature;
    LPCSTR pszOption;
};
static_assert(sizeof(PRINT_FEATURE_OPTION) == 2 * sizeof(void*));

// The type codes of attribute answers (type, data, size). The size counts the terminator of
// texts (in bytes for wide text).
enum EATTRIBUTE_DATATYPE : DWORD
{
    kADT_BOOL = 1,    // one byte, 0 or 1
    kADT_INT = 2,     // signed 32-bit
    kADT_DWORD = 4,   // unsigned 32-bit
    kADT_ASCII = 5,   // narrow text
    kADT_UNICODE = 6, // wide text
    kADT_BINARY = 7,  // bytes
    kADT_SIZE = 8,    // two 32-bit values: width, height
    kADT_RECT = 9,    // four 32-bit values: left, top, right, bottom

    // CUSTOMPARAM_MAX CUSTOMSIZEPARAM records.
    kADT_CUSTOMSIZEPARAMS = 10,
};

// The PostScript core's custom page size parameters (the attribute "ParamCustomPageSize" of
// option "CustomPageSize" of "PageSize"): one record per parameter, in the order width, height,
// width offset, height offset, orientation. Lengths are micrometres; the orientation's values
// are 0 to 3.
struct CUSTOMSIZEPARAM
{
    LONG dwOrder; // the parameter's order in the PPD's custom page size invocation
    LONG lMinVal;
    LONG lMaxVal;
};
static_assert(sizeof(CUSTOMSIZEPARAM) == 12);
inline constexpr DWORD CUSTOMPARAM_WIDTH = 0;
inline constexpr DWORD CUSTOMPARAM_HEIGHT = 1;
inline constexpr DWORD CUSTOMPARAM_WIDTHOFFSET = 2;
inline constexpr DWORD CUSTOMPARAM_HEIGHTOFFSET = 3;
inline constexpr DWORD CUSTOMPARAM_ORIENTATION = 4;
inline constexpr DWORD CUSTOMPARAM_MAX = 5;

// What SetOptions did about the constraints between options (its *result).
inline constexpr DWORD SETOPTIONS_RESULT_NO_CONFLICT = 0;
inline constexpr DWORD SETOPTIONS_RESULT_CONFLICT_RESOLVED = 1;
inline constexpr DWORD SETOPTIONS_RESULT_CONFLICT_REMAINED = 2;

// The operations both cores offer.
struct IPrintCoreHelper : IUnknown
{
    // The option of `feature` held in `devmode` (or the current settings).
    virtual HRESULT GetOption(const DEVMODEW* devmode, DWORD size, LPCSTR feature, LPCSTR* option) = 0;
    // Sets `count` feature/option pairs in `devmode` (or the current settings). With
    // `resolveConflicts` the core changes other options so that no constraint is broken;
    // without it the options are set as given. *written receives the number of pairs set and
    // *result one of the SETOPTIONS_RESULT_ codes; either pointer may be null.
    virtual HRESULT SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                               const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                               DWORD* result) = 0;
    // The feature keywords in the core's order; the array ends with a null entry.
    virtual HRESULT EnumFeatures(LPCSTR** features, DWORD* count) = 0;
    // The option keywords of one feature in the core's order; the array ends with a null entry.
    virtual HRESULT EnumOptions(LPCSTR feature, LPCSTR** options, DWORD* count) = 0;
    // The device font that a TrueType font is printed with; an empty text when it has none.
    virtual HRESULT GetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR* deviceFont) = 0;
    // Substitutes `deviceFont` for the TrueType font; a null or empty device font removes the
    // substitution.
    virtual HRESULT SetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR deviceFont) = 0;
    // A new object of the system's XML library (platform/msxml.h: a document or a namespace
    // manager) made in the core's process for the plug-in, as MsxmlCreateInstance answers; the
    // class context is not looked at.
    virtual HRESULT CreateInstanceOfMSXMLObject(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                                                void** object) = 0;

protected:
    ~IPrintCoreHelper() = default;
};

// The Unidrv core's helper: the operations of IPrintCoreHelper over the printer's GPD.
struct IPrintCoreHelperUni : IPrintCoreHelper
{
protected:
    ~IPrintCoreHelperUni() = default;
};

// The PostScript core's helper: the operations of IPrintCoreHelper over the printer's PPD, and
// the PPD's attributes.
struct IPrintCoreHelperPS : IPrintCoreHelper
{
    // An attribute of the PPD as a whole, of a feature, of an option of a feature.
    virtual HRESULT GetBaseAttribute(LPCSTR attribute, DWORD* type, PBYTE* data, DWORD* size) = 0;
    virtual HRESULT GetFeatureAttribute(LPCSTR feature, LPCSTR attribute, DWORD* type, PBYTE* data,
                                        DWORD* size) = 0;
    virtual HRESULT GetOptionAttribute(LPCSTR feature, LPCSTR option, LPCSTR attribute, DWORD* type,
                                       PBYTE* data, DWORD* size) = 0;

protected:
    ~IPrintCoreHelperPS() = default;
};

// The object the UI core hands its UI plug-in with each call; the plug-in passes it back
// unchanged to the core's UI helper.
struct OEMUIOBJ;

// How the UI helper's SetOptions treats constraints between options.
inline constexpr DWORD SETOPTIONS_FLAG_RESOLVE_CONFLICT = 1;
inline constexpr DWORD SETOPTIONS_FLAG_KEEP_CONFLICT = 2;

// The UI core's helper, as a UI plug-in reaches it while the core's property sheets are open.
struct IPrintCoreUI2 : IUnknown
{
    // Sets the options named in `featureOptions`, a multi-string of `size` bytes: pairs of
    // narrow texts (feature keyword, option keyword), each closed by a zero, the list closed by
    // one more zero. `object` is the core's object of the current call. `flags` is one of the
    // SETOPTIONS_FLAG_ values; *result (may be null) receives a SETOPTIONS_RESULT_ code.
    virtual HRESULT SetOptions(OEMUIOBJ* object, DWORD flags, LPCSTR featureOptions, DWORD size,
                               DWORD* result) = 0;

protected:
    ~IPrintCoreUI2() = default;
};

inline constexpr IID IID_IPrintCoreHelper = {
    0xA89EC53E, 0x3905, 0x49C6, {0x9C, 0x1A, 0xC0, 0xA8, 0x81, 0x17, 0xFD, 0xB6}};
inline constexpr IID IID_IPrintCoreHelperUni = {
    0x7E8E51D6, 0xE5EE, 0x4426, {0x81, 0x7B, 0x95, 0x8B, 0x94, 0x44, 0xEB, 0x79}};
inline constexpr IID IID_IPrintCoreHelperPS = {
    0xC2C14F6F, 0x95D3, 0x4D63, {0x96, 0xCF, 0x6B, 0xD9, 0xE6, 0xC9, 0x07, 0xC2}};
inline constexpr IID IID_IPrintCoreUI2 = {
    0x085CCFCA, 0x3ADF, 0x4C9E, {0xB4, 0x91, 0xD8, 0x51, 0xA6, 0xED, 0xC9, 0x97}};
