/*
 * Chooses the id of the preview picture for the current page layout settings; the base control
 * loads and paints it. Most layouts become a code of letters, one or two per setting, looked up in
 * maps that are numbered at construction, while booklets with several pages per side compute an
 * index into a shared table. The functions that number the codes and those that build them must
 * agree on letters and their order. A code without an entry gives 0, and then nothing is drawn.
 */
#include "ui/controls/pictures/CBitmapCtrl_NupBooklet.h"

#include "ui/controls/display/setting_rules.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <initializer_list>

namespace Zqpf {

namespace {

// Each number starts a run that counts up in loop order, so a value added to a loop shifts the ids
// after it. The 256 booklet codes end at 40283, the 424 N-up codes at 40723.
constexpr INT kFirstBookletId = 40028;
constexpr INT kFirstNupId = 40300;
constexpr INT kFirstPosterId = 21000;
constexpr INT kFirstBookletNupId = 14000;

} // namespace

CPictureCodeMap MakeLayoutPictureCodes()
{
    CPictureCodeMap codes;
    // Booklet codes: numbered colour, orientation, finishing, binding, subsets, fold-and-staple,
    // rotation, outlines (the last fastest), though orientation is the code's third letter.
    INT id = kFirstBookletId;
    for (const char colour : {'C', 'M'})
        for (const char orientation : {'P', 'L'})
            for (const char finishing : {'B', 'H'})
                for (const char binding : {'L', 'R'})
                    for (const char subsets : {'C', 'S'})
                        for (const char staple : {'N', 'H'})
                            for (const char rotation : {'N', 'R'})
                                for (const char* outline : {"", "B"}) {
                                    // CBPLCNN gets 40028 and CBPLCNNB 40029; the other finishing
                                    // lies 32 further, so CHPLCNN is 40060.
                                    std::string code{colour, finishing, orientation, binding, subsets, staple, rotation};
                                    codes[code + outline] = id++;
                                }
    // N-up codes: one page per sheet has no order or outline letter of its own ("NN"), two pages
    // know two orders, more pages four.
    id = kFirstNupId;
    for (const char colour : {'C', 'M'})
        for (const char pages : {'1', '2', '4', '6', '8', '9', 'A', 'C'})
            for (const char orientation : {'P', 'L'}) {
                if (pages == '1') {
                    for (const char rotation : {'N', 'R'})
                        codes[std::string{colour, pages, orientation, 'N', 'N', rotation}] = id++;
                    continue;
                }
                // C1PNNN is 40300; after four one-page codes C2PNNN is 40304, and sixteen later
                // C4PNNN is 40320.
                const std::string orders = pages == '2' ? "NR" : "NCRQ";
                for (const char order : orders)
                    for (const char outline : {'N', 'B'})
                        for (const char rotation : {'N', 'R'})
                            codes[std::string{colour, pages, orientation, order, outline, rotation}] = id++;
            }
    return codes;
}

CPictureCodeMap MakePosterPictureCodes()
{
    CPictureCodeMap codes;
    INT id = kFirstPosterId;
    for (const char* colour : {"CP", "MB"})
        for (const char orientation : {'P', 'L'})
            for (const char* tiling : {"2", "3", "4", "12", "13", "14"}) {
                // A strip of three or four has no crop marks.
                const std::string marks = std::string(tiling) == "13" || std::string(tiling) == "14" ? "N" : "NC";
                // CPP2NN is 21000. The strips take two ids instead of four, so CPP13NN is 21016,
                // CPP14NN 21018 and CPL2NN 21020.
                for (const char mark : marks)
                    for (const char rotation : {'N', 'R'})
                        codes[std::string(colour) + orientation + tiling + mark + rotation] = id++;
            }
    return codes;
}

const CBookletNupIds& BookletNupPictureIds()
{
    static const CBookletNupIds ids = [] {
        CBookletNupIds table{};
        INT id = kFirstBookletNupId;
        for (size_t index = 0; index < table.size(); ++index) {
            // Two pages per side have no vertical orders (orders 1 and 3).
            const size_t order = (index / 12) % 4;
            // Skipped places stay 0 and use up no id: index 11 gets 14011, index 24 gets 14012 and
            // index 48 gets 14024.
            if (index < 48 && (order == 1 || order == 3)) continue;
            table[index] = id++;
        }
        return table;
    }();
    return ids;
}

CBitmapCtrl_NupBooklet::CBitmapCtrl_NupBooklet(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                               const std::string& name)
    : CBitmapCtrl(owner, data, dialog, name), m_layoutCodes(MakeLayoutPictureCodes()),
      m_posterCodes(MakePosterPictureCodes())
{
}

CBitmapCtrl_NupBooklet::~CBitmapCtrl_NupBooklet() = default;

bool CBitmapCtrl_NupBooklet::NeedsRedraw(bool, bool)
{
    // The picture depends on many features, such as Orientation and ImageOrder, so a change of the
    // control's own value or state does not tell enough.
    return true;
}

bool CBitmapCtrl_NupBooklet::Is(const char* feature, const char* option)
{
    return IsSettingEqual(m_data, feature, option);
}

char CBitmapCtrl_NupBooklet::RotationLetter()
{
    std::string rotation;
    std::string orientation;
    if (!m_data || FAILED(m_data->GetOptionString("ImageRotation", rotation))) return 'N';
    if (rotation == "All") return 'R';
    // A rotation setting of Landscape gives R on a landscape page and N on a portrait one.
    return SUCCEEDED(m_data->GetOptionString("Orientation", orientation)) && rotation == orientation ? 'R' : 'N';
}

INT CBitmapCtrl_NupBooklet::Find(const CPictureCodeMap& codes, const std::string& code)
{
    const auto found = codes.find(code);
    return found == codes.end() ? 0 : found->second;
}

INT CBitmapCtrl_NupBooklet::GetBitmapId()
{
    // A layout other than None and Booklet counts as a poster. A booklet goes to the table for 2,
    // 4, 6 or 8 pages, else to the letter codes.
    if (Is("PageLayout", "None")) return GetNupPreviewId();
    if (!Is("PageLayout", "Booklet")) return GetPosterPreviewId();
    for (const char* pages : {"2Up", "4Up", "6Up", "8Up"})
        if (Is("MultipleUp", pages)) return GetBookletNupPreviewId();
    return GetBookletPreviewId();
}

INT CBitmapCtrl_NupBooklet::GetNupPreviewId()
{
    // With the booklet dialog open and its layout off, the finishing alone picks a fixed picture;
    // a finishing not named here goes on to the N-up codes.
    if (Is("IsOpenBookletCreationDialog", "True") && Is("BookletLayout", "Off")) {
        if (Is("BookletFinishing", "Fold")) return kBookletFoldPictureId;
        if (Is("BookletFinishing", "FoldAndStaple")) return kBookletFoldAndStaplePictureId;
    }
    std::string code(1, Is("OutputColor", "Auto") ? 'C' : 'M');
    static const std::pair<const char*, char> kPages[] = {{"None", '1'}, {"2Up", '2'}, {"4Up", '4'}, {"6Up", '6'},
                                                          {"8Up", '8'},  {"9Up", '9'}, {"16Up", 'A'}, {"32Up", 'C'}};
    // An option not in the list adds no letter; the code is then one short and finds nothing.
    for (const auto& [option, letter] : kPages)
        if (Is("MultipleUp", option)) code += letter;
    code += Is("Orientation", "Portrait") ? 'P' : 'L';
    if (Is("MultipleUp", "None")) {
        code += "NN";
    } else {
        if (Is("MultipleUp", "2Up")) {
            code += Is("ImageOrder", "Converse_Horz") ? 'R' : 'N';
        } else {
            char order = 'N';
            if (Is("ImageOrder", "Regular_Vert")) order = 'C';
            if (Is("ImageOrder", "Converse_Horz")) order = 'R';
            if (Is("ImageOrder", "Converse_Vert")) order = 'Q';
            code += order;
        }
        code += Is("DrawOutlines", "On") ? 'B' : 'N';
    }
    code += RotationLetter();
    // Auto colour, 4Up, Portrait, Regular_Vert, outlines on and no rotation give C4PCBN, id 40326.
    return Find(m_layoutCodes, code);
}

INT CBitmapCtrl_NupBooklet::GetBookletPreviewId()
{
    std::string code;
    code += Is("OutputColor", "Auto") ? 'C' : 'M';
    code += Is("BookletFinishing", "Off") ? 'B' : 'H';
    code += Is("Orientation", "Portrait") ? 'P' : 'L';
    code += Is("BindEdge", "LeftTop") ? 'L' : 'R';
    code += Is("Divide", "NoSubsets") ? 'C' : 'S';
    code += Is("BookletFinishing", "FoldAndStaple") ? 'H' : 'N';
    code += RotationLetter();
    // Unlike in the N-up codes, no letter stands for outlines off. CHPLCHN is 40064, and with
    // outlines CHPLCHNB is 40065.
    if (Is("DrawOutlines", "On")) code += 'B';
    return Find(m_layoutCodes, code);
}

INT CBitmapCtrl_NupBooklet::GetPosterPreviewId()
{
    std::string code = Is("OutputColor", "Auto") ? "CP" : "MB";
    code += Is("Orientation", "Portrait") ? 'P' : 'L';
    // Stands for each mode that the table below does not list.
    const char* tiling = "4";
    static const std::pair<const char*, const char*> kTilings[] = {
        {"1x2", "12"}, {"1x3", "13"}, {"1x4", "14"}, {"2x2", "2"}, {"3x3", "3"}};
    for (const auto& [option, letters] : kTilings)
        if (Is("PosterMode", option)) tiling = letters;
    code += tiling;
    code += Is("PosterCropMarks", "On") ? 'C' : 'N';
    code += RotationLetter();
    // CPL12CN, a landscape 1x2 with crop marks, is 21034; a 1x3 with crop marks has no entry and
    // gives 0.
    return Find(m_posterCodes, code);
}

INT CBitmapCtrl_NupBooklet::GetBookletNupPreviewId()
{
    // Each feature's place in its list; an unreadable feature or an unlisted option counts 0.
    const auto index = [this](const char* feature, std::initializer_list<std::pair<const char*, size_t>> values) {
        for (const auto& [option, number] : values)
            if (Is(feature, option)) return number;
        return size_t{0};
    };
    const size_t pages = index("MultipleUp", {{"2Up", 0}, {"4Up", 1}, {"6Up", 2}, {"8Up", 3}});
    const size_t order =
        index("ImageOrder", {{"Regular_Horz", 0}, {"Regular_Vert", 1}, {"Converse_Horz", 2}, {"Converse_Vert", 3}});
    const size_t orientation = index("Orientation", {{"Portrait", 0}, {"Landscape", 1}});
    const size_t finishing = index("BookletFinishing", {{"Off", 0}, {"FoldAndStaple", 1}, {"Fold", 2}});
    const size_t outlines = index("DrawOutlines", {{"Off", 0}, {"On", 1}});
    // Two outlines times three finishings make 6, times two orientations 12, times four orders 48;
    // BookletNupPictureIds relies on the same weights. 4Up, Converse_Horz, Landscape, Fold and
    // outlines on give 48 + 24 + 6 + 4 + 1 = 83, id 14059.
    return BookletNupPictureIds()[48 * pages + 12 * order + 6 * orientation + 2 * finishing + outlines];
}

} // namespace Zqpf
