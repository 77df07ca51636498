/*
 * Writes a job's resolution and rendering lines into the caller's text. Append first drops the
 * jobs that get none, then either writes the fixed barcode values or looks up the tables of the
 * imager type. In the second case MakeSelector turns the settings into columns, and
 * AppendResolutionAttributes writes the row that they select.
 */
#include "framework/jobheader/CPjlCommand_Resolution.h"

#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

namespace Zqpf {

namespace {

// The imager types whose device takes the quality mode in barcode mode too.
constexpr std::string_view kQualityModeImagers[] = {"ZERO", "BrakV2"};

} // namespace

void AppendResolutionAttributes(CPjlCommand& item, std::string& text, std::span<const ResolutionRow> rows,
                                const ResolutionSelector& selector)
{
    const ResolutionRow* row = FindResolutionRow(rows, selector);
    if (!row) return;
    if (row->resolution != 0) item.WriteSetLine(text, "RESOLUTION", std::to_string(row->resolution), false);
    if (row->bitsPerPixel != 0)
        item.WriteSetLine(text, "BITSPERPIXEL", std::to_string(row->bitsPerPixel), false);
    // Quality is tested before the guarantee, so quality 2 with guarantee 1 still gives ON, not
    // OFF.
    if (selector.quality == 2) {
        item.WriteSetLine(text, "IMAGEADAPT", "ON", false);
    } else if (selector.guarantee == 1) {
        item.WriteSetLine(text, "IMAGEADAPT", "OFF", false);
    } else if (selector.guarantee == 2) {
        item.WriteSetLine(text, "IMAGEADAPT", "ON", false);
    }
    std::string_view word;
    // The view can serve both codes because the first word is written before the second call
    // replaces it.
    if (RenderingModeWord(row->renderingMode, word)) item.WriteAttribute(text, "DRDM", word);
    if (QualityModeWord(row->qualityMode, word)) item.WriteAttribute(text, "DDQM", word);
}

ResolutionSelector CPjlCommand_RESOLUTION::MakeSelector() const
{
    // On a failed read the column function is not called and the column is 0.
    const auto bit = [this](const char* feature, WORD (*column)(std::string_view)) -> WORD {
        std::string value;
        return ReadSetting(feature, value) ? column(value) : 0;
    };
    ResolutionSelector s{};
    s.quality = bit("ImageQuality", QualityBit);
    std::string colour;
    // An unreadable colour shares column 2 with "Gray"; ColourBit sees only a text that was read.
    s.colour = !ReadSetting("OutputColor", colour) || colour == "Gray" ? 2 : ColourBit(colour);
    s.halftone = bit("HalftonePrint", OnOffBit);
    s.guarantee = bit("GuaranteePrint", OnOffBit);
    return s;
}

void CPjlCommand_RESOLUTION::Append(std::string& text)
{
    const JobKind kind = GetJobKind();
    if (m_pdlKind == kPdlPostScript || kind == JobKind::Fax || kind == JobKind::Form) return;
    std::string imager;
    if (!ReadSetting("pfsst_ImagerType", imager)) return;
    // Tested after the imager type is read but before the table lookup, so an imager type without
    // tables still gets the barcode lines.
    if (IsOptionValue("BarcodeMode", "On")) {
        WriteSetLine(text, "RESOLUTION", "600", false);
        WriteSetLine(text, "BITSPERPIXEL", "1", false);
        WriteSetLine(text, "IMAGEADAPT", "ON", false);
        WriteAttribute(text, "DRDM", "RASTER");
        for (const std::string_view type : kQualityModeImagers)
            if (type == imager) WriteAttribute(text, "DDQM", "STANDARD");
        return;
    }
    const ImagerTables* tables = FindImagerTables(imager);
    if (tables) AppendResolutionAttributes(*this, text, tables->resolutions, MakeSelector());
}

} // namespace Zqpf
