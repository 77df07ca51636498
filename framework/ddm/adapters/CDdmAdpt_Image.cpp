/*
 * Translates between the integers of the setting interface and the option names of the model's
 * features. A read fetches the option's text and maps it to a number; a write maps the number back
 * to a text, so the option itself is the only state and nothing is cached here. The densities are
 * driven by a table keyed on the identifier and the language-dependent choices by a list of
 * options, while the other adapters spell their names out in the methods. Where an answer also
 * depends on the printer language, the toner levels or an inverting model, that is asked for again
 * on each call.
 */
#include "framework/ddm/adapters/CDdmAdpt_Image.h"

#include "framework/foundation/strings.h"

#include "platform/errors.h"

#include <list>
#include <string>

namespace Zqpf {

namespace {

// Joins an identifier to its feature and to the bit where its byte starts. Reads, writes and the
// value list take the shift from the same row, so the three stay in agreement.
struct CDensity
{
    WORD id;
    const char* feature;
    int shift;
};
constexpr CDensity kDensities[] = {
    {392, "LowDensity_Cyan", 0},     {393, "MiddleDensity_Cyan", 8},     {394, "HighDensity_Cyan", 16},
    {395, "LowDensity_Magenta", 0},  {396, "MiddleDensity_Magenta", 8},  {397, "HighDensity_Magenta", 16},
    {398, "LowDensity_Yellow", 0},   {399, "MiddleDensity_Yellow", 8},   {400, "HighDensity_Yellow", 16},
    {401, "LowDensity_Black", 0},    {402, "MiddleDensity_Black", 8},    {403, "HighDensity_Black", 16},
};

// Null for an identifier outside the table; the callers test for it before they touch the row.
const CDensity* DensityOf(WORD id)
{
    for (const CDensity& density : kDensities)
        if (density.id == id) return &density;
    return nullptr;
}

// The codes of the steps -3 to 3, and 8 for 0.
constexpr INT kStepCodes[] = {1, 2, 4, 8, 16, 32, 64};
// Runs parallel to kStepCodes: one index gives both the step and its code, and step + 3 is that
// index. Both arrays must keep their seven entries in the same order.
constexpr const char* kSteps[] = {"-3", "-2", "-1", "0", "1", "2", "3"};

// The position of a name here is the number handed out for it, so inserting or reordering entries
// would change the meaning of stored values. The same holds for kGammas.
constexpr const char* kTemperatures[] = {"5000K", "6500K", "9300K"};
constexpr const char* kGammas[] = {"Lightest", "Light", "Standard", "Dark", "Darkest"};

constexpr WORD kTonerOnOff = 1320;
constexpr WORD kTonerLevel = 29199;

} // namespace

// --- fixed density ----------------------------------------------------------------------------

void CDdmAdpt_FixedQuality::AppendSupportedIds(std::list<WORD>& ids)
{
    for (const CDensity& density : kDensities) ids.push_back(density.id);
}

HRESULT CDdmAdpt_FixedQuality::GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value)
{
    const CDensity* density = DensityOf(id);
    std::string option;
    if (!density || !value || ReadOption(devmode, size, density->feature, option) != S_OK) return E_FAIL;
    const INT step = static_cast<INT>(StringToULong(option));
    // The range test keeps the index inside the table. Step 2 takes index 5, code 32; for
    // identifier 393 the shift of 8 then makes it 32 << 8 = 8192.
    const INT code = step >= -3 && step <= 3 ? kStepCodes[step + 3] : 8;
    *value = code << density->shift;
    return S_OK;
}

HRESULT CDdmAdpt_FixedQuality::SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    const CDensity* density = DensityOf(id);
    if (!density) return E_FAIL;
    // Undoes the shift of the read: 4096 written to 393 gives 4096 >> 8 = 16, which is step "1".
    // The option starts as "0", so a code that matches no entry ends on the neutral step.
    const INT code = value >> density->shift;
    const char* option = "0";
    for (size_t i = 0; i < std::size(kStepCodes); ++i)
        if (kStepCodes[i] == code) option = kSteps[i];
    return WriteOption(devmode, size, density->feature, option);
}

bool CDdmAdpt_FixedQuality::GetValueList(WORD id, std::list<INT32>& values)
{
    const CDensity* density = DensityOf(id);
    if (!density) return false;
    // For 394 this gives 1 << 16 = 65536 up to 64 << 16 = 4194304. The values are appended; what
    // the list already held stays.
    for (INT code : kStepCodes) values.push_back(code << density->shift);
    return true;
}

// --- colour temperature and gamma -------------------------------------------------------------

CDdmAdpt_LanguageOption::CDdmAdpt_LanguageOption(CDeviceModelMgr* manager, INT dataType, DWORD byteSize,
                                                 const CChoice& choice)
    : CDdmAdapter(manager, dataType, byteSize), m_choice(choice)
{
}

// The choice is copied into the base, but its option list is only a pointer, so the array must
// outlive the adapter. kTemperatures and kGammas do, having static storage.
CDdmAdpt_ColorTemperature::CDdmAdpt_ColorTemperature(CDeviceModelMgr* manager, INT dataType, DWORD byteSize)
    : CDdmAdpt_LanguageOption(manager, dataType, byteSize,
                              {287, "RGBColorTemperature", "ProColorTemperature", kTemperatures,
                               std::size(kTemperatures)})
{
}

CDdmAdpt_GammaCorrection::CDdmAdpt_GammaCorrection(CDeviceModelMgr* manager, INT dataType, DWORD byteSize)
    : CDdmAdpt_LanguageOption(manager, dataType, byteSize,
                              {288, "RGBGammaCorrection", "ProGammaCorrection", kGammas, std::size(kGammas)})
{
}

// Looked up on every read and write, since the language belongs to the DEVMODE handed in and not
// to the adapter. Two calls with different DEVMODEs may therefore reach different features.
const char* CDdmAdpt_LanguageOption::Feature(DEVMODEW* devmode, DWORD size)
{
    std::string kind;
    if (ReadOption(devmode, size, "PDLKind", kind) != S_OK) return nullptr;
    return kind == "PS" ? m_choice.postScript : m_choice.other;
}

void CDdmAdpt_LanguageOption::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(m_choice.id);
}

HRESULT CDdmAdpt_LanguageOption::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    const char* feature = Feature(devmode, size);
    std::string option;
    // The feature is tested before ReadOption is called, so a null name never gets there.
    if (!value || !feature || ReadOption(devmode, size, feature, option) != S_OK) return E_FAIL;
    for (size_t i = 0; i < m_choice.count; ++i)
        if (option == m_choice.options[i]) {
            *value = static_cast<INT>(i);
            return S_OK;
        }
    return E_FAIL;
}

HRESULT CDdmAdpt_LanguageOption::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    // Must come before the write, as the value indexes the option list below.
    if (value < 0 || static_cast<size_t>(value) >= m_choice.count) return E_FAIL;
    const char* feature = Feature(devmode, size);
    if (!feature) return E_FAIL;
    return WriteOption(devmode, size, feature, m_choice.options[value]);
}

bool CDdmAdpt_LanguageOption::GetValueList(WORD, std::list<INT32>& values)
{
    for (size_t i = 0; i < m_choice.count; ++i) values.push_back(static_cast<INT32>(i));
    return true;
}

// --- colour management ------------------------------------------------------------------------

void CDdmAdpt_ICMMode::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(293);
}

HRESULT CDdmAdpt_ICMMode::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    std::string mode;
    if (!value || ReadOption(devmode, size, "GraphicsMode", mode) != S_OK) return E_FAIL;
    if (mode == "General") {
        *value = 2;
        return S_OK;
    }
    // From here on the adjustment decides; under "General" it is not looked at.
    if (mode != "Expert") return S_OK;
    std::string adjustment;
    if (ReadOption(devmode, size, "ImageAdjustmentMode", adjustment) != S_OK) return E_FAIL;
    if (adjustment == "CMSAdjustment")
        *value = 1;
    else if (adjustment == "ICMAdjustment")
        *value = 3;
    else if (adjustment == "ComplementaryColorConversion")
        *value = 4;
    return S_OK;
}

HRESULT CDdmAdpt_ICMMode::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    const char* adjustment = value == 1   ? "CMSAdjustment"
                             : value == 3 ? "ICMAdjustment"
                             : value == 4 ? "ComplementaryColorConversion"
                                          : nullptr;
    // "General" needs no adjustment, because a read returns 2 without consulting
    // "ImageAdjustmentMode". The adjustment chosen earlier therefore stays stored.
    if (!adjustment) return WriteOption(devmode, size, "GraphicsMode", "General");
    (void)WriteOption(devmode, size, "GraphicsMode", "Expert");
    return WriteOption(devmode, size, "ImageAdjustmentMode", adjustment);
}

bool CDdmAdpt_ICMMode::GetValueList(WORD, std::list<INT32>& values)
{
    values.insert(values.end(), {1, 2, 3, 4});
    return true;
}

// --- toner saving -----------------------------------------------------------------------------

void CDdmAdpt_TonerSave::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(kTonerOnOff);
    ids.push_back(kTonerLevel);
}

HRESULT CDdmAdpt_TonerSave::GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value)
{
    std::string option;
    if (!value || (id != kTonerOnOff && id != kTonerLevel) ||
        ReadOption(devmode, size, "TonerSave", option) != S_OK)
        return E_FAIL;
    // Both identifiers view one option, so a write to either shows in the other: "Light" reads 1
    // and 1, "Lightest" reads 1 and 3, "Off" reads 0 and 0.
    if (id == kTonerOnOff)
        *value = option == "Off" ? 0 : 1;
    else
        *value = option == "Light" ? 1 : option == "Lighter" || option == "On" ? 2 : option == "Lightest" ? 3 : 0;
    return S_OK;
}

HRESULT CDdmAdpt_TonerSave::SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    if (id != kTonerOnOff && id != kTonerLevel) return E_FAIL;
    std::string levels;
    (void)ReadOption(devmode, size, "pfsst_TonerSave", levels); // empty when unreadable
    INT saving = 0;
    // A failed read counts as saving being off, so switching on still writes a level.
    if (ReadSetting(devmode, size, kTonerOnOff, &saving) != S_OK) saving = 0;
    // The writes' own failures are not reported.
    if (id == kTonerOnOff) {
        // On a device with levels, switching on while "Lightest" is set matches none of the three
        // branches, and the user's level is kept. Without the test of `saving` it would fall back
        // to "Lighter".
        if (value == 0)
            (void)WriteOption(devmode, size, "TonerSave", "Off");
        else if (levels == "Off")
            (void)WriteOption(devmode, size, "TonerSave", "On");
        else if (saving == 0)
            (void)WriteOption(devmode, size, "TonerSave", "Lighter");
        return S_OK;
    }
    // When the levels are unreadable the text is empty, so a level write then changes nothing,
    // just as on a device with only on and off.
    if (levels == "On") {
        const char* level = value == 1 ? "Light" : value == 2 ? "Lighter" : value == 3 ? "Lightest" : "Off";
        (void)WriteOption(devmode, size, "TonerSave", level);
    }
    return S_OK;
}

bool CDdmAdpt_TonerSave::GetValueList(WORD id, std::list<INT32>& values)
{
    if (id == kTonerOnOff)
        values.insert(values.end(), {0, 1});
    else if (id == kTonerLevel)
        values.insert(values.end(), {0, 1, 2, 3});
    return true;
}

// --- negative image ---------------------------------------------------------------------------

void CDdmAdpt_NegativeImage::AppendSupportedIds(std::list<WORD>& ids)
{
    std::string imager;
    // Asks the model and not a DEVMODE, so the identifier is offered or withheld for the model as
    // a whole. A failed read withholds it.
    if (ReadModelOption("pfsst_ImagerType", imager) == S_OK && imager == "Mono") ids.push_back(29215);
}

HRESULT CDdmAdpt_NegativeImage::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    std::string option;
    if (!value || ReadOption(devmode, size, "NegativeImage", option) != S_OK) return E_FAIL;
    *value = option == "True" ? 1 : 0;
    return S_OK;
}

HRESULT CDdmAdpt_NegativeImage::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    return WriteOption(devmode, size, "NegativeImage", value == 1 ? "True" : "False");
}

bool CDdmAdpt_NegativeImage::GetValueList(WORD, std::list<INT32>& values)
{
    values.insert(values.end(), {1, 0});
    return true;
}

// --- gradation --------------------------------------------------------------------------------

void CDdmAdpt_GradationEnhance::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(1366);
}

HRESULT CDdmAdpt_GradationEnhance::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    std::string option;
    if (!value || ReadOption(devmode, size, "GradationCorrection", option) != S_OK) return E_FAIL;
    // The comparison below acts as an exclusive or: "On" gives 1 on an ordinary model and 0 on an
    // inverting one, "Off" gives 0 and 1.
    const bool on = option == "On";
    *value = on != IsInvertingModel(devmode, size) ? 1 : 0;
    return S_OK;
}

HRESULT CDdmAdpt_GradationEnhance::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    // The number that means "On" for this model, the mirror of the read: on an inverting model 0
    // writes "On" and reads back as 0. Both methods must swap together, or a value would not
    // survive a write and a read.
    const INT on = IsInvertingModel(devmode, size) ? 0 : 1;
    return WriteOption(devmode, size, "GradationCorrection", value == on ? "On" : "Off");
}

bool CDdmAdpt_GradationEnhance::GetValueList(WORD, std::list<INT32>& values)
{
    values.insert(values.end(), {0, 1});
    return true;
}

} // namespace Zqpf
