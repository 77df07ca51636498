/*
 * Writes the screen and profile attributes of a job header. Both items first drop the job kinds
 * that get nothing, then handle barcode mode, and otherwise build a selector from the job's
 * options and write the first row that accepts it in the imager type's tables. Options reach the
 * selector mostly through Take and TakeBit, which leave a missing option as column 0, and both
 * items share AdjustmentOf for the adjustment column.
 */
#include "framework/jobheader/CPjlCommand_Screen.h"

#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

namespace Zqpf {

namespace {

// An attribute per non-zero value, in the given order.
struct CodeValue
{
    const char* code;
    DWORD value;
};
// The array size is deduced from the braced list at the call, so a list can grow without a count
// to keep in step. The order of the list is the order of the attributes in the text.
template <size_t N> void WriteValues(CPjlCommand& item, std::string& text, const CodeValue (&values)[N])
{
    for (const CodeValue& entry : values)
        if (entry.value != 0) item.WriteAttribute(text, entry.code, std::to_string(entry.value));
}

bool SkipsJob(const CPjlCommand& item)
{
    const JobKind kind = item.GetJobKind();
    return item.GetPdlKind() == kPdlPostScript || kind == JobKind::Fax || kind == JobKind::Form;
}

// The current option or the default; an empty answer is no option.
bool Take(const CPjlCommand& item, const char* feature, std::string& value)
{
    return item.GetOptionOrDefault(feature, value) && !value.empty();
}
WORD TakeBit(const CPjlCommand& item, const char* feature, WORD (*bit)(std::string_view))
{
    std::string value;
    return Take(item, feature, value) ? bit(value) : 0;
}

// The adjustment column: "ImageAdjustmentMode" in a PCL XL job; in a KVL job "GraphicsMode"
// "General", or "Expert" with the expert's adjustment modes.
WORD AdjustmentOf(const CPjlCommand& item)
{
    // "GraphicsMode" is not read for PCL XL. In a KVL job "General" gives 1 whatever the
    // adjustment mode says, while "Expert" reads the same option as PCL XL but through
    // ExpertAdjustmentBit, so a mode may count in one and not in the other.
    if (item.GetPdlKind() == kPdlPcl) return TakeBit(item, "ImageAdjustmentMode", AdjustmentBit);
    std::string mode;
    if (!Take(item, "GraphicsMode", mode)) return 0;
    if (mode == "General") return 1;
    if (mode == "Expert") return TakeBit(item, "ImageAdjustmentMode", ExpertAdjustmentBit);
    return 0;
}

bool IsBarcodeMode(const CPjlCommand& item)
{
    return item.IsOptionValue("BarcodeMode", "On");
}

// The imager type's tables, or null.
const ImagerTables* ImagerTablesOf(IDeviceModelMgr* model)
{
    std::string imager;
    // Read straight from the model, without falling back to a default option as Take does.
    if (!model || model->GetOptionString("pfsst_ImagerType", imager) != S_OK) return nullptr;
    return FindImagerTables(imager);
}

} // namespace

void AppendScreenAttributes(CPjlCommand& item, std::string& text, std::span<const ScreenRow> rows,
                            const ScreenSelector& selector)
{
    const ScreenRow* row = FindScreenRow(rows, selector);
    if (!row) return;
    WriteValues(item, text, {{"TSCR", row->tscr}, {"GSCR", row->gscr}, {"ISCR", row->iscr}});
}

void AppendProfileAttributes(CPjlCommand& item, std::string& text, std::span<const ProfileRow> rows,
                             const ProfileSelector& selector)
{
    const ProfileRow* row = FindProfileRow(rows, selector);
    if (!row) return;
    WriteValues(item, text,
                {{"TCPR", row->tcpr},
                 {"GCPR", row->gcpr},
                 {"ICPR", row->icpr},
                 {"TUCR", row->tucr},
                 {"GUCR", row->gucr},
                 {"IUCR", row->iucr}});
}

ScreenSelector CPjlCommand_TSCR::MakeSelector() const
{
    ScreenSelector s{};
    s.adjustment = AdjustmentOf(*this);
    std::string colour;
    // A missing colour counts as grey here, unlike in the profile selector, where it leaves column
    // 0.
    s.colour = !Take(*this, "OutputColor", colour) || colour == "Gray" ? 2 : ColourBit(colour);
    s.quality = TakeBit(*this, "ImageQuality", QualityBit);
    s.imageType = TakeBit(*this, "ImageType", ImageTypeBit);
    std::string screen;
    if (Take(*this, "Screen", screen)) {
        s.screen = ScreenBit(screen);
        std::string vireolume;
        // The fine screen of the toner-saving print mode.
        if (Take(*this, "Vireolume", vireolume) && vireolume == "On" && s.screen == 1) s.screen = 2;
    }
    // Qualities 2 and 4 force the guarantee to off (2) without reading it, so quality 4 with
    // "GuaranteePrint" "On" still selects with 2. Quality must therefore be set before this line.
    s.guarantee = s.quality == 2 || s.quality == 4 ? 2 : TakeBit(*this, "GuaranteePrint", OnOffBit);
    s.halftone = TakeBit(*this, "HalftonePrint", OnOffBit);
    return s;
}

void CPjlCommand_TSCR::Append(std::string& text)
{
    if (SkipsJob(*this)) return;
    if (IsBarcodeMode(*this)) {
        // Written before the imager type is looked up, so barcode jobs need no tables.
        WriteValues(*this, text, {{"TSCR", 12}, {"GSCR", 12}, {"ISCR", 12}});
        return;
    }
    const ScreenSelector selector = MakeSelector();
    const ImagerTables* tables = ImagerTablesOf(m_model);
    if (tables) AppendScreenAttributes(*this, text, tables->screens, selector);
}

ProfileSelector CPjlCommand_TCPR::MakeSelector() const
{
    ProfileSelector s{};
    s.adjustment = AdjustmentOf(*this);
    s.colour = TakeBit(*this, "OutputColor", ColourBit);
    s.quality = TakeBit(*this, "ImageQuality", QualityBit);
    s.imageType = TakeBit(*this, "ImageType", ImageTypeBit);
    s.guarantee = TakeBit(*this, "GuaranteePrint", OnOffBit);
    return s;
}

void CPjlCommand_TCPR::Append(std::string& text)
{
    if (SkipsJob(*this)) return;
    if (IsBarcodeMode(*this)) {
        std::string colour;
        // ReadSetting takes the place of Take here. When the colour can't be read, nothing is
        // written, just as for grey.
        if (ReadSetting("OutputColor", colour) && colour != "Gray")
            WriteValues(*this, text, {{"TCPR", 14}, {"GCPR", 14}, {"ICPR", 14}});
        return;
    }
    const ImagerTables* tables = ImagerTablesOf(m_model);
    if (tables) AppendProfileAttributes(*this, text, tables->profiles, MakeSelector());
}

} // namespace Zqpf
