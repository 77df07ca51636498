#pragma once
// The mixed-size preview of printers whose page language is "KVL": a finishing preview whose
// layers follow the two mixed paper sizes, their orientations and the Z-fold of a half sheet.
// Five of its layers are looked up by a short code of letters in MixPreviewCodeTable (105 rows,
// constant data); a code that the table lacks leaves the layer to the picture's own fallback
// rows.
//
// Code grammar: a binding letter ("l" for a left-bound Z-fold, "r" otherwise), then orientation
// letters ("p" portrait, "l" anything else), paper letters ("A3", "A4", "B4", "B5", "L11" for
// Tabloid, "LT" for Letter, "8K" and "16K" for both kinds of 8K and 16K; no letters for another
// size) and a rotation mark "r" when "ImageRotation" equals the option it is compared with or is
// "All".

#include "ui/controls/display/setting_rules.h"
#include "ui/featurectrls/previews/CFinishingBitmap.h"

#include <array>
#include <map>
#include <optional>
#include <string>

namespace Zqpf {

struct MixPreviewCode
{
    const char* code;
    INT bitmapId;
    INT x;
    INT y;
    INT kind;
};

inline constexpr size_t kMixPreviewCodeCount = 105;
extern const std::array<MixPreviewCode, kMixPreviewCodeCount> MixPreviewCodeTable;


// The codes of the five looked-up layers for the current settings; a family that does not apply
// is empty. `zFoldSide` is 0 without the Z-fold of a half sheet, 1 for a left bind, 2 otherwise.
struct CMixPreviewCodes
{
    std::optional<std::string> largeSheet;   // large sheet, folded
    std::optional<std::string> smallSheet;   // small sheet
    std::optional<std::string> pairedSheet;  // pages of the paired size
    std::optional<std::string> currentSheet; // pages of the current size
    std::optional<std::string> unfolded;     // large sheet, unfolded
};
CMixPreviewCodes BuildMixPreviewCodes(IDataMgr* data, WORD zFoldSide);

class CBitmapCtrl_MixBitmap_KVL : public CFinishingBitmap
{
public:
    CBitmapCtrl_MixBitmap_KVL(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CBitmapCtrl_MixBitmap_KVL() override;

    // The layer of a code (exact match); false when the table does not hold it.
    bool FindCodeLayer(const std::string& code, CBitmapLayer& layer) const;
    size_t CodeCount() const { return m_codeLayers.size(); }

private:
    std::map<std::string, CBitmapLayer> m_codeLayers;
};

} // namespace Zqpf
