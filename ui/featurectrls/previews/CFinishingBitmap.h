#pragma once
// CFinishingBitmap: the picture of the sheet as it will leave the printer (orientation, pages,
// duplex edge, staples, punch holes, booklet, poster and perfect-binding layouts) with a column of
// icons for rotation, collation, inserts and covers, overlays, mixed sizes and folding. It is put
// together on every paint from layers of the layout library chosen by the settings it last
// collected (finishing_layers.h); the settings are collected on each synchronisation, and the
// window is invalidated only when one of them changed.
//
// The layers lie over the layout library's pattern (bitmap 24257), tiled; magenta is transparent
// in every layer, so the pattern shows where no layer covers the picture (black where the pattern
// cannot be loaded).
//
// CFinishingBitmapTT owns the six icon tool tips and their texts: one summary of the settings
// behind each icon, each at most 255 UTF-16 units (a longer text is cut at a character boundary).
//
// CStaticText_OutputBin runs the output-bin rules at each synchronisation and sets the bin they
// resolve to, when they resolve to exactly one change.

#include "ui/controls/pictures/CBitmapCtrl.h"
#include "ui/controls/statics/CStaticText.h"
#include "ui/featurectrls/previews/finishing_layers.h"

#include <array>
#include <memory>
#include <string>

namespace Zqpf {

class CCstHandler_OutputBin;
class CFinishingBitmap;
class CToolTip;

inline constexpr INT kFinishingPatternBitmapId = 24257;
inline constexpr UINT_PTR kFinishingFirstToolId = 23300;
inline constexpr size_t kFinishingToolCount = 6;
inline constexpr size_t kFinishingSummaryUnits = 256; // with the terminator

struct CFinishingSummary
{
    DWORD shown = 0;
    char16_t text[kFinishingSummaryUnits] = {};
};

class CFinishingBitmapTT
{
public:
    // Borrows the tool tip, the facade and the picture.
    CFinishingBitmapTT(CToolTip* toolTip, IDataMgr* data, CFinishingBitmap* owner);
    virtual ~CFinishingBitmapTT();

    // The six rectangle tools (23300 to 23305), empty, with their entries' texts.
    void RegisterTools();
    // Rebuilds the summaries and moves each shown entry's tool over its icon: 32 x 32 squares,
    // four to a column, at x 2 and 36 of the picture's window rectangle in the dialog.
    void PlaceTools(HWND dialog, int controlId);
    // The six builders in order, stopping at the first that fails.
    void BuildSummaries();

    const CFinishingSummary* Entries() const { return m_entries.get(); }

private:
    // A summary under construction: appends are cut at the entry's room.
    class CText;
    bool BuildEntry(size_t index);
    bool AppendText(CText& text, const std::u16string& part);
    bool AppendStringById(CText& text, UINT id);
    bool AppendFeatureLine(CText& text, const std::string& feature, const std::string& option);
    bool AppendCurrentFeatureLine(CText& text, const std::string& feature);
    bool StartLine(CText& text);
    bool Is(const char* feature, const char* option);

    CToolTip* m_toolTip;
    IDataMgr* m_data;
    std::unique_ptr<CFinishingSummary[]> m_entries;
    CFinishingBitmap* m_owner;
};

class CFinishingBitmap : public CBitmapCtrl
{
public:
    CFinishingBitmap(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CFinishingBitmap() override;

    bool InitControl(CToolTip* toolTip) override;
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // 0 when the first state cannot be made, else 1.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    bool UseToolTip() override;
    void MoveTo(const RECT& rect) override;
    void BeforeRefresh() override;
    void BuildLayers() override;
    // The pattern tiled over the whole picture, black when it cannot be loaded; true.
    bool PrepareBackground(HDC dc, int cx, int cy) override;
    bool IsImageMixed() override;

    const FinishingPreviewState* State() const { return m_state.get(); }
    CFinishingBitmapTT* Tips() const { return m_tips.get(); }
    const std::string& PdlKind() const { return m_pdlKind; }

private:
    HBITMAP LoadPattern();

    std::unique_ptr<FinishingPreviewState> m_state;
    std::unique_ptr<CFinishingBitmapTT> m_tips;
    std::string m_pdlKind;
};

class CStaticText_OutputBin : public CStaticTextDescription
{
public:
    CStaticText_OutputBin(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                          const std::string& displayName, INT tag);
    ~CStaticText_OutputBin() override;

    bool InitControl(CToolTip* toolTip) override;
    LRESULT SyncFromFeature(CMsgInfo& message) override;

protected:
    // The bin rules over the facade's constraint handler and device model.
    virtual std::unique_ptr<CCstHandler_OutputBin> MakeBinHandler();

private:
    std::unique_ptr<CCstHandler_OutputBin> m_binHandler;
};

} // namespace Zqpf
