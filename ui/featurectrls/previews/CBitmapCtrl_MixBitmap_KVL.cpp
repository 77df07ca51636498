/*
 * Turns the current paper, orientation, rotation and fold settings into short letter codes, and
 * finds the bitmap and position that belong to a code. BuildMixPreviewCodes reads the settings and
 * leaves out the codes that do not apply; the control copies the constant table into a map when it
 * is constructed and answers lookups from there. The two halves meet just in the spelling of the
 * codes, so a change to the letters has to be made in both the builder and the table.
 */
#include "ui/featurectrls/previews/CBitmapCtrl_MixBitmap_KVL.h"

#include "ui/controls/display/setting_rules.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <list>

namespace Zqpf {

// The number of rows must match kMixPreviewCodeCount: too many do not compile, and a missing one
// would leave a null code that the constructor cannot turn into a map key.
const std::array<MixPreviewCode, kMixPreviewCodeCount> MixPreviewCodeTable = {{
    {"lbp", 26113, 23, 44, 3},       {"rbl", 26179, 68, 14, 3},       {"lsl", 26112, 40, 44, 3},
    {"lsp", 26178, 63, 31, 3},       {"lA3lpr", 26114, 96, -1, 3},    {"lB4lpr", 26115, 96, -1, 3},
    {"l8Klpr", 26116, 96, -1, 3},    {"lL11lpr", 26117, 96, -1, 3},   {"lA3ll", 26118, 96, -1, 3},
    {"lB4ll", 26119, 96, -1, 3},     {"l8Kll", 26120, 96, -1, 3},     {"lL11ll", 26121, 96, -1, 3},
    {"lA4plr", 26122, 101, 11, 3},   {"lB5plr", 26123, 101, 11, 3},   {"l16Kplr", 26124, 101, 11, 3},
    {"lLTplr", 26125, 101, 11, 3},   {"lA4pp", 26126, 101, 11, 3},    {"lB5pp", 26127, 101, 11, 3},
    {"l16Kpp", 26128, 101, 11, 3},   {"lLTpp", 26129, 101, 11, 3},    {"lA3ppr", 26130, 18, 87, 3},
    {"lB4ppr", 26131, 18, 87, 3},    {"l8Kppr", 26132, 18, 87, 3},    {"lL11ppr", 26133, 18, 87, 3},
    {"lA3plr", 26134, 18, 87, 3},    {"lB4plr", 26135, 18, 87, 3},    {"l8Kplr", 26136, 18, 87, 3},
    {"lL11plr", 26137, 18, 87, 3},   {"rA4lpr", 26138, 31, 87, 3},    {"rB5lpr", 26139, 31, 87, 3},
    {"r16Klpr", 26140, 31, 87, 3},   {"rLTlpr", 26141, 31, 87, 3},    {"rA4llr", 26142, 31, 87, 3},
    {"rB5llr", 26143, 31, 87, 3},    {"r16Kllr", 26144, 31, 87, 3},   {"rLTllr", 26145, 31, 87, 3},
    {"lA3lp", 26146, 96, -1, 3},     {"lB4lp", 26147, 96, -1, 3},     {"l8Klp", 26148, 96, -1, 3},
    {"lL11lp", 26149, 96, -1, 3},    {"lA3llr", 26150, 96, -1, 3},    {"lB4llr", 26151, 96, -1, 3},
    {"l8Kllr", 26152, 96, -1, 3},    {"lL11llr", 26153, 96, -1, 3},   {"lA4pl", 26154, 101, 11, 3},
    {"lB5pl", 26155, 101, 11, 3},    {"l16Kpl", 26156, 101, 11, 3},   {"lLTpl", 26157, 101, 11, 3},
    {"lA4ppr", 26158, 101, 11, 3},   {"lB5ppr", 26159, 101, 11, 3},   {"l16Kppr", 26160, 101, 11, 3},
    {"lLTppr", 26161, 101, 11, 3},   {"lA3pp", 26162, 18, 87, 3},     {"lB4pp", 26163, 18, 87, 3},
    {"l8Kpp", 26164, 18, 87, 3},     {"lL11pp", 26165, 18, 87, 3},    {"lA3pl", 26166, 18, 87, 3},
    {"lB4pl", 26167, 18, 87, 3},     {"l8Kpl", 26168, 18, 87, 3},     {"lL11pl", 26169, 18, 87, 3},
    {"rA4lp", 26170, 31, 85, 3},     {"rB5lp", 26171, 31, 85, 3},     {"r16Klp", 26172, 31, 85, 3},
    {"rLTlp", 26173, 31, 85, 3},     {"rA4ll", 26174, 31, 85, 3},     {"rB5ll", 26175, 31, 85, 3},
    {"r16Kll", 26176, 31, 85, 3},    {"rLTll", 26177, 31, 85, 3},     {"lpu", 24036, 80, 27, 3},
    {"llu", 24037, 35, 62, 3},       {"rll", 24036, 75, 31, 3},       {"lpl", 24037, 40, 51, 3},
    {"lA4p", 24140, 89, 53, 3},      {"lB5p", 24142, 92, 53, 3},      {"l16Kp", 24146, 89, 53, 3},
    {"lLTp", 24144, 93, 53, 3},      {"lA4pr", 24141, 89, 53, 3},     {"lB5pr", 24143, 92, 53, 3},
    {"l16Kpr", 24147, 89, 53, 3},    {"lLTpr", 24145, 93, 53, 3},     {"lA4l", 24141, 52, 80, 3},
    {"lB5l", 24143, 55, 80, 3},      {"l16Kl", 24147, 52, 80, 3},     {"lLTl", 24145, 56, 80, 3},
    {"lA4lr", 24140, 52, 80, 3},     {"lB5lr", 24142, 55, 80, 3},     {"l16Klr", 24146, 52, 80, 3},
    {"lLTlr", 24144, 56, 80, 3},     {"rA3l", 24148, 70, 41, 3},      {"rB4l", 24150, 70, 41, 3},
    {"r8Kl", 24154, 70, 41, 3},      {"rL11l", 24152, 70, 41, 3},     {"rA3lr", 24149, 70, 41, 3},
    {"rB4lr", 24151, 70, 41, 3},     {"r8Klr", 24155, 70, 41, 3},     {"rL11lr", 24153, 70, 41, 3},
    {"lA3p", 24149, 41, 51, 3},      {"lB4p", 24151, 41, 51, 3},      {"l8Kp", 24155, 41, 51, 3},
    {"lL11p", 24153, 41, 51, 3},     {"lA3pr", 24148, 41, 51, 3},     {"lB4pr", 24150, 41, 51, 3},
    {"l8Kpr", 24154, 41, 51, 3},     {"lL11pr", 24152, 41, 51, 3},    {"rl", 26180, 104, 41, 3},
}};

namespace {

// The letters of a paper size in the codes; empty for a size without them.
std::string PaperLetters(const std::string& size)
{
    // Names are compared whole, so the "_GCO" sizes need rows of their own although they share the
    // letters of the plain ones.
    static const std::pair<const char*, const char*> kLetters[] = {
        {"A3", "A3"},   {"A4", "A4"},    {"B4", "B4"},     {"B5", "B5"},       {"Tabloid", "L11"},
        {"Letter", "LT"}, {"8KAI", "8K"}, {"8KAI_GCO", "8K"}, {"16KAI", "16K"}, {"16KAI_GCO", "16K"}};
    for (const auto& [name, letters] : kLetters)
        if (size == name) return letters;
    return {};
}

// Whatever is not "Portrait" counts as landscape, so the codes have just two orientation letters.
char OrientationLetter(IDataMgr* data, const char* feature)
{
    return IsSettingEqual(data, feature, "Portrait") ? 'p' : 'l';
}

// "r" when "ImageRotation" is "All" or reads what `feature` reads.
std::string RotationMark(IDataMgr* data, const char* feature)
{
    std::string rotation;
    // An unreadable rotation gives no mark, the same as one that does not match.
    if (!data || FAILED(data->GetOptionString("ImageRotation", rotation))) return {};
    // "All" settles the mark without reading `feature`.
    if (rotation == "All") return "r";
    std::string compared;
    return SUCCEEDED(data->GetOptionString(feature, compared)) && compared == rotation ? "r" : "";
}

} // namespace

CMixPreviewCodes BuildMixPreviewCodes(IDataMgr* data, WORD zFoldSide)
{
    CMixPreviewCodes codes;
    // Without the fold all five codes stay unset, which differs from a code that is set but
    // missing in the table.
    if (zFoldSide == 0) return codes;
    const std::string side = zFoldSide == 1 ? "l" : "r";
    const char orientation = OrientationLetter(data, "Orientation");
    const bool big = IsCurrentPaperSizeIn(data, "@CM_PaperSize_Big");
    // With a staple or punch chosen, the four codes of this block stay unset and just the unfolded
    // one can follow.
    if (IsSettingEqual(data, "StapleInMenu", "Off") && IsSettingEqual(data, "PunchHoleInMenu", "None")) {
        // For a left bind in portrait a big paper gives "lpl" and another one "lsp".
        codes.largeSheet = big ? side + orientation + "l" : side + "s" + orientation;
        // For a left bind in portrait a small paper gives "lpu" and another one "lbp".
        codes.smallSheet = IsCurrentPaperSizeIn(data, "@CM_PaperSize_Small") ? side + orientation + "u"
                                                                              : side + "b" + orientation;
        std::string paired;
        GetPairedPaperSize(GetSettingOption(data, "PaperSize"), paired);
        // The sheet's own orientation comes before that of the mixed pages, and the mark compares
        // the rotation with the latter. With a left bind, a paired size of A4, a portrait sheet,
        // landscape mixed pages and no rotation the code is "lA4pl", bitmap 26154.
        codes.pairedSheet = side + PaperLetters(paired) + orientation + OrientationLetter(data, "MixPageOrientation") +
                            RotationMark(data, "MixPageOrientation");
        // A left-bound A3 portrait sheet gives "lA3p", bitmap 24149; when the rotation matches the
        // orientation, it becomes "lA3pr", bitmap 24148.
        codes.currentSheet = side + PaperLetters(GetSettingOption(data, "PaperSize")) + orientation +
                             RotationMark(data, "Orientation");
    }
    // This one does not depend on staple or punch. Of the four codes it can produce, the table
    // holds "rl"; the others find no layer.
    if (big) codes.unfolded = side + orientation;
    return codes;
}

CBitmapCtrl_MixBitmap_KVL::CBitmapCtrl_MixBitmap_KVL(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                     const std::string& name)
    : CFinishingBitmap(owner, data, dialog, name)
{
    // The keys are strings made from the table's text, so lookups compare letters and not
    // pointers. If two rows had the same code, the later one would win.
    for (const MixPreviewCode& row : MixPreviewCodeTable)
        m_codeLayers[row.code] = CBitmapLayer{row.bitmapId, row.x, row.y, row.kind};
}

CBitmapCtrl_MixBitmap_KVL::~CBitmapCtrl_MixBitmap_KVL() = default;

// `layer` is written just on success, so a caller's own value survives a code that is not found.
bool CBitmapCtrl_MixBitmap_KVL::FindCodeLayer(const std::string& code, CBitmapLayer& layer) const
{
    const auto found = m_codeLayers.find(code);
    if (found == m_codeLayers.end()) return false;
    layer = found->second;
    return true;
}

} // namespace Zqpf
