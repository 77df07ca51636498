/*
 * Turns the current print settings into the list of bitmap layers that make up the finishing
 * picture. The work has two steps: the settings are first read into a plain state of small codes,
 * then that state alone, with the PDL kind, decides the layers. In the second step the codes are
 * reduced to digits, and the digits of a drawing are combined as a mixed-radix number that is
 * added to a first bitmap id or used as an index into an offset table. The order of the digits and
 * the size of the tables therefore have to stay in step with the numbering of the bitmaps. Layers
 * are appended in a fixed order, the main drawing first and the icons last, and a combination
 * without a bitmap adds nothing.
 */
#include "ui/featurectrls/previews/finishing_layers.h"

#include "ui/controls/display/setting_rules.h"

#include "framework/model/manager/IDataMgr.h"
#include "framework/model/paper/paper_checks.h"

#include "platform/errors.h"

#include <array>
#include <memory>
#include <optional>

namespace Zqpf {

namespace {

// --- reading the settings -----------------------------------------------------------------

struct CReader
{
    IDataMgr* data;
    bool Is(const char* feature, const char* option) const { return IsSettingEqual(data, feature, option); }
};

// --- the tables ---------------------------------------------------------------------------

struct CPoint
{
    INT x;
    INT y;
};

struct CRow
{
    // An id of 0 marks a combination that has no bitmap; Layer() turns such a row into no layer.
    INT id;
    INT x;
    INT y;
};

constexpr INT kKindFrame = 1;
constexpr INT kKindPage = 2;
constexpr INT kKindFinisher = 3;

// Page frames of N-up sheets, one offset per row of [F/6, O, N, R].
constexpr CPoint kFrameOffsets[48] = {
    {96, 36},  {96, 90},  {130, 36}, {96, 36},  {104, 24}, {104, 58}, {104, 24}, {158, 24}, {104, 24}, {104, 60},
    {104, 24}, {128, 24}, {96, 36},  {96, 60},  {132, 36}, {96, 36},  {96, 36},  {96, 60},  {112, 36}, {96, 36},
    {104, 24}, {104, 40}, {104, 24}, {128, 24}, {104, 24}, {104, 40}, {104, 24}, {114, 24}, {96, 36},  {96, 46},
    {112, 36}, {96, 36},  {96, 36},  {96, 41},  {103, 36}, {96, 36},  {104, 24}, {104, 31}, {104, 24}, {109, 24},
    {104, 24}, {104, 47}, {104, 24}, {119, 24}, {96, 36},  {96, 51},  {119, 36}, {96, 36}};

// Indexed by O * 2 + R.
constexpr CPoint kOneUpFrameOffsets[4] = {{104, 24}, {104, 101}, {96, 36}, {96, 89}};

// The duplex edge lies by the edge (long 0, short 1), the sheet (portrait 0, landscape 1) and D.
constexpr CPoint kEdgeOffsets[2][2][2] = {{{{140, 7}, {107, 7}}, {{79, 72}, {79, 39}}},
                                          {{{87, 88}, {87, 23}}, {{160, 19}, {95, 19}}}};

// Indexed by [X, L, D], the same digits that number the bitmaps from 23796.
constexpr CPoint kBindingOffsets[8] = {{156, 7}, {95, 7}, {79, 88}, {79, 27}, {87, 104}, {87, 15}, {176, 19}, {87, 19}};

// Two rows for each staple position, portrait sheet first. The last four positions (codes 12 to
// 15) have a bitmap for one sheet orientation only: 12 and 14 for portrait, 13 and 15 for
// landscape.
constexpr CRow kStapleRows[26] = {
    {23804, 97, 35},  {23805, 89, 43},  {23806, 97, 17},  {23806, 89, 29},  {23807, 111, 17}, {23808, 107, 29},
    {23809, 161, 17}, {23809, 177, 29}, {23810, 164, 35}, {23811, 180, 43}, {23812, 161, 105}, {23812, 177, 93},
    {23813, 111, 108}, {23814, 107, 96}, {23815, 97, 105}, {23815, 89, 93}, {23816, 110, 62}, {23817, 133, 42},
    {23818, 97, 35},  {0, 0, 0},        {0, 0, 0},        {23819, 107, 29}, {23820, 164, 35}, {0, 0, 0},
    {0, 0, 0},        {23821, 107, 96}};

constexpr CPoint kPunchOffsets[24] = {{98, 50},  {90, 54},  {98, 25},  {90, 37},  {98, 25},  {90, 37},
                                      {122, 18}, {122, 30}, {105, 18}, {97, 30},  {105, 18}, {97, 30},
                                      {163, 50}, {179, 54}, {163, 25}, {179, 37}, {163, 25}, {179, 37},
                                      {122, 107}, {122, 95}, {105, 107}, {97, 95}, {105, 107}, {97, 95}};

// Booklet pages of [W/4, K, B, R] from row 8 on, one offset per pair of rows.
constexpr CPoint kBookletPageOffsets[12] = {{85, 29},  {85, 38},  {100, 13}, {125, 13}, {100, 13}, {125, 13},
                                            {85, 29},  {85, 38},  {85, 29},  {85, 38},  {100, 13}, {125, 13}};
// Indexed by K * 2 + B; used for R 1 only, because BookletPages() adds nothing for R 0 in these
// rows.
constexpr CPoint kBookletFirstPageOffsets[4] = {{104, 22}, {139, 22}, {90, 34}, {94, 64}};
// Indexed by the whole booklet row [K, B, R] while it is below 8.
constexpr CPoint kBookletFirstMarkOffsets[8] = {{104, 22}, {104, 56}, {139, 22}, {139, 56},
                                                {104, 34}, {93, 56},  {94, 64},  {105, 86}};

// Indexed by S * 2 + B, as are the staple, sheet and shift tables below. These places equal the
// sheet's place plus the shift: for S 0, B 0 the sheet at (100, 13) moved by (35, 29) gives (135,
// 42).
constexpr CRow kSubsetMarkRows[4] = {{23834, 135, 42}, {23835, 79, 42}, {23836, 114, 64}, {23837, 114, 3}};
constexpr CRow kSubsetStapleRows[4] = {{23838, 133, 65}, {23839, 132, 65}, {23840, 138, 62}, {23841, 137, 56}};
constexpr CRow kFoldStapleRows[4] = {{23838, 98, 36}, {23839, 167, 36}, {23840, 108, 27}, {23841, 108, 91}};
constexpr CPoint kBookletSheetOffsets[4] = {{100, 13}, {114, 13}, {85, 29}, {85, 38}};
constexpr INT kShiftX[4] = {35, -35, 29, 29};
constexpr INT kShiftY[4] = {29, 29, 35, -35};

// One pair of rows for each binding position (the default, right, top); the second row of a pair
// is for a printed front cover.
constexpr CRow kPerfectBindingRows[6] = {{28415, 95, 15}, {28700, 95, 15}, {28416, 97, 15},
                                         {28701, 97, 15}, {28417, 83, 27}, {28702, 83, 27}};

// Duplex page marks of one page a sheet, [X, O, D, R]. The long-edge rows are the library's
// known ones; the short-edge rows use bitmaps of their own at the short edge's place.
constexpr CRow kOneUpMarkRows[16] = {
    {23679, 145, 16}, {23680, 145, 93}, {23681, 110, 16}, {23682, 110, 93}, {23429, 88, 78}, {0, 0, 0},
    {0, 0, 0},        {23429, 88, 47},  {23683, 87, 88},  {23684, 87, 88},  {23685, 87, 23}, {23686, 87, 23},
    {23687, 160, 19}, {23688, 160, 19}, {23689, 95, 19},  {23690, 95, 19}};
// The N-up page marks, [H/10, O, D, N, R]: a mark for each row whose pages keep their own
// orientation (N 0), numbered from these ids in row order; rows with N 1 hold none.
constexpr INT kFirstNupMarkId = 23691;
// Nine-up has an id range of its own, because the run from 23691 has no room for it: there it
// would share the digit of 16-up.
constexpr INT kFirstNineUpMarkId = 26253;

// Inserts and covers: the first id of each run of rows.
struct CRun
{
    // Both ends are inclusive row numbers, and id belongs to the row first.
    int first;
    int last;
    INT id;
};
// Together the runs cover rows 1 to 71 without gap or overlap. Row 0, with no insert, cover,
// separator or banner, is in none of them and so gets no icon. The ids do not follow the row
// order, which is why runs are needed.
constexpr CRun kInsertRuns[] = {{1, 5, 24174},   {6, 23, 24191},  {24, 29, 24179},
                                {30, 47, 24209}, {48, 53, 24185}, {54, 71, 24227}};

// --- the digits ---------------------------------------------------------------------------

class CDigits
{
public:
    // Keeps a reference to the state, so the state has to outlive this object; the digits are
    // computed anew at each call.
    CDigits(const FinishingPreviewState& state, const std::string& pdlKind) : s(state), kvl(pdlKind == "KVL") {}

    int O() const { return s.orientation == 2 ? 1 : 0; }
    int L() const { return s.sheetOrientation == 2 ? 1 : 0; }
    int C() const { return s.monochrome == 0 ? 1 : 0; }
    // Long edge 0, short edge 1, and no value for one-sided printing, which suppresses all duplex
    // layers.
    std::optional<int> X() const
    {
        if (s.duplex == 3) return 1;
        if (s.duplex == 2) return 0;
        return std::nullopt;
    }
    // The orientation of the pages on the sheet: the N-up setting if it is not Auto (0), else the
    // document's.
    int E() const { return s.nupOrientation != 0 ? s.nupOrientation : s.orientation; }
    // 1 for a landscape sheet. Counts of 2, 8 and 32 turn the sheet against its pages, so 2-up
    // with portrait pages gives 1, while 4-up with the same pages gives 0.
    int S() const
    {
        switch (s.multipleUp) {
        case 1: return O();
        case 2:
        case 8:
        case 32: return E() == 1 ? 1 : 0;
        default: return E() == 2 ? 1 : 0;
        }
    }
    // S, but inverted for 2- and 8-up with KVL. With portrait pages at 2-up, S is 1 and K is 0.
    int K() const { return kvl && (s.multipleUp == 2 || s.multipleUp == 8) ? 1 - S() : S(); }
    int B() const { return s.bindEdge ? 1 : 0; }
    // Accepts only the order codes that CollectPreviewState() gives for 2-up; its fallback code 0
    // yields no value, and the page layer is then left out.
    std::optional<int> I2() const
    {
        if (s.imageOrder == 1) return 0;
        if (s.imageOrder == 2) return 1;
        return std::nullopt;
    }
    // Maps the order codes 3 to 6, used for every count other than 2-up, to 0 to 3.
    std::optional<int> I4() const
    {
        if (s.imageOrder < 3 || s.imageOrder > 6) return std::nullopt;
        return s.imageOrder - 3;
    }
    // 1 only if an explicit N-up orientation differs from the document's; Auto counts as no
    // difference.
    int N() const { return s.nupOrientation != 0 && s.nupOrientation != s.orientation ? 1 : 0; }
    // 1 if the rotation setting applies to the pages shown. Settings 1 and 2 turn only landscape
    // or only portrait pages. The N-up orientation counts only above one page a sheet: with
    // setting 1, a portrait document and landscape N-up pages, 4-up gives 1 but 1-up gives 0.
    int R() const
    {
        const int turned = s.multipleUp != 1 && s.nupOrientation != 0 ? s.nupOrientation : s.orientation;
        switch (s.imageRotation) {
        case 0: return 0;
        case 1: return turned == 2 ? 1 : 0;
        case 2: return turned == 1 ? 1 : 0;
        default: return 1;
        }
    }
    // Chooses between the two places of the duplex edge, depending on where the staples or holes
    // are. It has no value without duplex.
    std::optional<int> D() const
    {
        const std::optional<int> x = X();
        if (!x) return std::nullopt;
        // Long edge on a portrait sheet and short edge on a landscape sheet move the duplex edge
        // sideways, so finishing at the right gives 1. The other two cases move it up or down, so
        // finishing at the bottom gives 1. Staple code 6 is drawn in the bottom right corner and
        // therefore appears in both lists.
        const bool farRight = (*x == 0 && L() == 0) || (*x == 1 && L() == 1);
        if (farRight)
            return s.stapleCode == 4 || s.stapleCode == 5 || s.stapleCode == 6 || s.stapleCode == 14 || s.punchCode == 3
                       ? 1
                       : 0;
        return s.stapleCode == 6 || s.stapleCode == 7 || s.stapleCode == 8 || s.stapleCode == 15 || s.punchCode == 4 ? 1
                                                                                                                   : 0;
    }
    bool Kvl() const { return kvl; }
    // The counts for which a KVL booklet has N-up bitmaps; NupBookletPages() relies on this set
    // being exactly 2, 4 and 8.
    bool KvlNup() const { return kvl && (s.multipleUp == 2 || s.multipleUp == 4 || s.multipleUp == 8); }

private:
    const FinishingPreviewState& s;
    bool kvl;
};

// One layer, or none for id 0.
std::optional<CBitmapLayer> Layer(INT id, INT x, INT y, INT kind)
{
    if (id == 0) return std::nullopt;
    return CBitmapLayer{id, x, y, kind};
}

// Works for a single Build() call: it holds references to the state and to the list it appends to,
// and owns neither.
class CLayerBuilder
{
public:
    CLayerBuilder(const FinishingPreviewState& state, const std::string& pdlKind, CBitmapLayers& layers)
        : s(state), d(state, pdlKind), out(layers)
    {
    }

    void Build()
    {
        // Perfect binding comes first and replaces the page layout's drawing altogether, whatever
        // the layout is.
        if (s.perfectBinding == 1)
            Add(PerfectBinding());
        else if (s.pageLayout == 0)
            NormalGroup();
        else if (s.pageLayout == 1)
            PosterGroup();
        else
            BookletGroup();
        // The icons do not depend on the branch taken and are added after every kind of drawing.
        Icons();
    }

private:
    void Add(const std::optional<CBitmapLayer>& layer)
    {
        // The list gets its own heap copy. The order of the calls is the order of the layers, so
        // moving a call changes the stacking.
        if (layer) out.push_back(std::make_unique<CBitmapLayer>(*layer));
    }
    // Adds a layer moved to the place of the second booklet that stands for further subsets. The
    // layer is taken by value, so the unshifted one can be built again for the main booklet.
    void AddShifted(std::optional<CBitmapLayer> layer)
    {
        if (!layer) return;
        const int shift = d.S() * 2 + d.B();
        layer->x += kShiftX[shift];
        layer->y += kShiftY[shift];
        Add(layer);
    }

    // --- the normal group
    void NormalGroup()
    {
        Add(Layer(23301 + d.L(), d.L() ? 87 : 95, d.L() ? 27 : 15, kKindFrame));
        Add(Pages());
        // Frames and duplex marks are added only when the output is not monochrome.
        if (d.C()) Add(Frames());
        // At 32-up, Pages() ignores the image order; this second layer is the one that carries it.
        if (s.multipleUp == 32) Add(ExtraPages());
        Add(DuplexEdge());
        if (d.C()) Add(DuplexMarks());
        Add(BindingSide());
        Add(Staples());
        Add(Punches());
    }
    // The id ranges of the cases adjoin: 1-up takes 23303 to 23306, 2-up 23307 to 23322, then 4-,
    // 8- and 16-up together up to 23418. One more value in any digit would run into the next
    // range. Example: 2-up with O 1, order 1, N 0, R 1 is row 13, bitmap 23320.
    std::optional<CBitmapLayer> Pages() const
    {
        const int o = d.O();
        const CPoint portraitFirst = o ? CPoint{96, 36} : CPoint{104, 24};
        const CPoint turnedFirst = o ? CPoint{104, 24} : CPoint{96, 36};
        switch (s.multipleUp) {
        case 1: return Layer(23303 + o * 2 + d.R(), portraitFirst.x, portraitFirst.y, kKindPage);
        case 2: {
            const std::optional<int> i = d.I2();
            if (!i) return std::nullopt;
            return Layer(23307 + ((o * 2 + *i) * 2 + d.N()) * 2 + d.R(), turnedFirst.x, turnedFirst.y, kKindPage);
        }
        case 4:
        case 8:
        case 16: {
            const std::optional<int> i = d.I4();
            if (!i) return std::nullopt;
            const int g = s.multipleUp == 4 ? 0 : s.multipleUp == 8 ? 1 : 2;
            // Each count takes 32 rows. An 8-up portrait document with order, N and R all 0 is row
            // 32, bitmap 23355, placed at (96, 36).
            const int row = (((g * 2 + o) * 4 + *i) * 2 + d.N()) * 2 + d.R();
            // 4- and 16-up keep the document's orientation, 8-up turns it.
            const bool portraitSheet = (g == 1) ? o == 1 : o == 0;
            return Layer(23323 + row, portraitSheet ? 104 : 96, portraitSheet ? 24 : 36, kKindPage);
        }
        case 9: {
            const std::optional<int> i = d.I4();
            if (!i) return std::nullopt;
            return Layer(26181 + ((o * 4 + *i) * 2 + d.N()) * 2 + d.R(), portraitFirst.x, portraitFirst.y, kKindPage);
        }
        case 32: return Layer(23419 + (o * 2 + d.N()) * 2 + d.R(), turnedFirst.x, turnedFirst.y, kKindPage);
        default: return std::nullopt;
        }
    }
    std::optional<CBitmapLayer> Frames() const
    {
        if (s.multipleUp == 1) {
            const int row = d.O() * 2 + d.R();
            return Layer(23427 + row, kOneUpFrameOffsets[row].x, kOneUpFrameOffsets[row].y, kKindFrame);
        }
        // The digit follows the order of kFrameOffsets, where 9-up comes last.
        int f = 0;
        switch (s.multipleUp) {
        case 2: f = 0; break;
        case 4: f = 1; break;
        case 8: f = 2; break;
        case 16: f = 3; break;
        case 32: f = 4; break;
        case 9: f = 5; break;
        default: return std::nullopt;
        }
        const int row = ((f * 2 + d.O()) * 2 + d.N()) * 2 + d.R();
        // The first 40 rows are numbered from 23431. The eight 9-up rows lie in another range, so
        // 40 is taken off: row 40 becomes bitmap 26213 but still reads offset 40.
        const INT id = f < 5 ? 23431 + row : 26213 + (row - 40);
        return Layer(id, kFrameOffsets[row].x, kFrameOffsets[row].y, kKindFrame);
    }
    std::optional<CBitmapLayer> ExtraPages() const
    {
        const std::optional<int> i = d.I4();
        if (!i) return std::nullopt;
        const int o = d.O();
        return Layer(23471 + ((o * 4 + *i) * 2 + d.N()) * 2 + d.R(), o ? 104 : 96, o ? 24 : 36, kKindPage);
    }
    // The row of the duplex tables: 1-up [X, O, D, R], else [H/10, O, D, N, R]; the number of
    // pages within an edge (H mod 5) is -1 for a count the tables do not know.
    std::optional<int> DuplexRow(int& pagesDigit) const
    {
        const std::optional<int> x = d.X();
        const std::optional<int> far = d.D();
        if (!x || !far) return std::nullopt;
        pagesDigit = -1;
        if (s.multipleUp == 1) return ((*x * 2 + d.O()) * 2 + *far) * 2 + d.R();
        switch (s.multipleUp) {
        case 2: pagesDigit = 0; break;
        case 4: pagesDigit = 1; break;
        case 8: pagesDigit = 2; break;
        // Nine and sixteen share a digit, so their rows are equal; the callers tell them apart by
        // the page count and use other ids for nine.
        case 9:
        case 16: pagesDigit = 3; break;
        case 32: pagesDigit = 4; break;
        default: return std::nullopt;
        }
        const int h = *x * 5 + pagesDigit;
        // Each value of H spans 16 rows, so the short edge starts at row 80. Example: short edge,
        // 4-up, O 1, D 0, N 0, R 1 gives H 6 and row 105.
        return (((h * 2 + d.O()) * 2 + *far) * 2 + d.N()) * 2 + d.R();
    }
    std::optional<CBitmapLayer> DuplexEdge() const
    {
        int pages = -1;
        const std::optional<int> row = DuplexRow(pages);
        if (!row) return std::nullopt;
        // A row exists only if X and D both have values, so both can be dereferenced from here on.
        const int x = *d.X();
        const CPoint at = kEdgeOffsets[x][d.L()][*d.D()];
        // With one page a sheet the short edge starts at row 8, and its ids are counted from
        // there.
        if (s.multipleUp == 1) return Layer(x ? 23591 + (*row - 8) : 23503 + *row, at.x, at.y, kKindFrame);
        if (s.multipleUp == 9) {
            // Only the rows of nine pages (H 3 and 8) hold bitmaps.
            const int within = *row % 16;
            return Layer(x ? 26237 + within : 26221 + within, at.x, at.y, kKindFrame);
        }
        // Row 105 of the example at DuplexRow() becomes 23599 + 25, bitmap 23624.
        return Layer(x ? 23599 + (*row - 80) : 23511 + *row, at.x, at.y, kKindFrame);
    }
    std::optional<CBitmapLayer> DuplexMarks() const
    {
        int pages = -1;
        const std::optional<int> row = DuplexRow(pages);
        if (!row) return std::nullopt;
        if (s.multipleUp == 1) {
            const CRow& mark = kOneUpMarkRows[*row];
            return Layer(mark.id, mark.x, mark.y, kKindFrame);
        }
        // Has to come before the count below, which is only meaningful for rows with N 0.
        if (d.N()) return std::nullopt;
        const CPoint at = kEdgeOffsets[*d.X()][d.L()][*d.D()];
        // Rows with N 0 counted in order: every row pair (N 0, N 1) gives one mark per R.
        const int marked = (*row / 4) * 2 + (*row % 2);
        if (s.multipleUp == 9) {
            // Nine pages: H 3 and H 8, eight marks each.
            const int within = marked % 8;
            return Layer(kFirstNineUpMarkId + (*d.X()) * 8 + within, at.x, at.y, kKindFrame);
        }
        // Row 105 gives (105 / 4) * 2 + 1 = 53, so mark 23744.
        return Layer(kFirstNupMarkId + marked, at.x, at.y, kKindFrame);
    }
    // Unlike the duplex marks, this layer is also added for monochrome output and for every page
    // count.
    std::optional<CBitmapLayer> BindingSide() const
    {
        const std::optional<int> x = d.X();
        const std::optional<int> far = d.D();
        if (!x || !far) return std::nullopt;
        const int row = (*x * 2 + d.L()) * 2 + *far;
        return Layer(23796 + row, kBindingOffsets[row].x, kBindingOffsets[row].y, kKindPage);
    }
    std::optional<CBitmapLayer> Staples() const
    {
        int p = 0;
        switch (s.stapleCode) {
        case 0: return std::nullopt;
        // Codes 9 and 10 share their staple pictures with 2 and 1; Icons() additionally shows the
        // mixed-size icon for them.
        case 1:
        case 10: p = 0; break;
        case 2:
        case 9: p = 1; break;
        case 11: p = 8; break;
        default:
            // Code 11 has taken position 8, so the codes below it shift by 1 and those above it by
            // 3. Code 14 is position 11, which on a portrait sheet is row 22, bitmap 23820.
            if (s.stapleCode >= 3 && s.stapleCode <= 8)
                p = s.stapleCode - 1;
            else if (s.stapleCode >= 12 && s.stapleCode <= 15)
                p = s.stapleCode - 3;
            else
                return std::nullopt;
        }
        const CRow& row = kStapleRows[p * 2 + d.L()];
        return Layer(row.id, row.x, row.y, kKindFinisher);
    }
    std::optional<CBitmapLayer> Punches() const
    {
        int q = 0;
        switch (s.punchCode) {
        case 1:
        // Code 5 is drawn like 1; Icons() also shows the mixed-size icon for it.
        case 5: q = 0; break;
        case 2: q = 1; break;
        case 3: q = 2; break;
        case 4: q = 3; break;
        default: return std::nullopt;
        }
        // Keeps the row within the 24 entries of kPunchOffsets.
        if (s.punchHoles > 2) return std::nullopt;
        const int row = (q * 3 + s.punchHoles) * 2 + d.L();
        // Opposite sides share their bitmaps and differ only in place, hence the remainder. Code 4
        // with hole digit 2 on a landscape sheet is row 23: bitmap 23833 at (97, 95).
        return Layer(23822 + row % 12, kPunchOffsets[row].x, kPunchOffsets[row].y, kKindFinisher);
    }

    // --- the poster group
    void PosterGroup()
    {
        // 1x3 and 1x4 posters are drawn as the normal sheet with one more layer on top; the other
        // modes have a complete picture of their own and can show crop marks.
        const bool strip = s.posterMode == 0x0103 || s.posterMode == 0x0104;
        const int o = d.O();
        if (strip) {
            NormalGroup();
        } else {
            // Any mode that is not 1x2, 2x2 or 3x3 takes the last digit, the one for 4x4.
            const int m = s.posterMode == 0x0102 ? 0 : s.posterMode == 0x0202 ? 1 : s.posterMode == 0x0303 ? 2 : 3;
            Add(Layer(23990 + ((d.C() * 2 + o) * 4 + m) * 2 + d.R(), o ? 86 : 93, o ? 28 : 14, kKindPage));
            if (s.posterCropMarks == 1) Add(Layer(24026 + o * 4 + m, o ? 87 : 94, o ? 29 : 15, kKindPage));
        }
        if (strip) Add(Layer(24022 + o * 2 + (s.posterMode == 0x0104 ? 1 : 0), o ? 86 : 93, o ? 28 : 14, kKindPage));
    }

    // --- the booklet group
    std::optional<CBitmapLayer> BookletSheet() const
    {
        const int v = d.KvlNup() ? 1 : 0;
        const int sb = d.S() * 2 + d.B();
        return Layer(23842 + v * 4 + sb, kBookletSheetOffsets[sb].x, kBookletSheetOffsets[sb].y, kKindPage);
    }
    // Rows 0 to 7 serve every PDL kind other than KVL, and KVL with counts other than 2, 4 and 8;
    // those three take eight rows each from row 8 on.
    int BookletRow() const
    {
        int w = 0;
        if (d.Kvl()) w = s.multipleUp == 2 ? 1 : s.multipleUp == 4 ? 2 : s.multipleUp == 8 ? 3 : 0;
        return ((w * 2 + d.K()) * 2 + d.B()) * 2 + d.R();
    }
    std::optional<CBitmapLayer> BookletPages() const
    {
        const int row = BookletRow();
        if (row < 8) {
            // Without rotation these rows have no page bitmap. For K 1, B 0, R 1 the row is 5,
            // which gives bitmap 23852 at (90, 34).
            if (row % 2 == 0) return std::nullopt;
            const CPoint& at = kBookletFirstPageOffsets[row / 2];
            return Layer(23850 + row / 2, at.x, at.y, kKindFrame);
        }
        const CPoint& at = kBookletPageOffsets[(row - 8) / 2];
        return Layer(23854 + (row - 8), at.x, at.y, kKindFrame);
    }
    std::optional<CBitmapLayer> BookletMarks() const
    {
        const int row = BookletRow();
        const CPoint& at = row < 8 ? kBookletFirstMarkOffsets[row] : kBookletPageOffsets[(row - 8) / 2];
        return Layer(23958 + row, at.x, at.y, kKindFrame);
    }
    // Called only when KvlNup() holds, so the branch after 2- and 4-up is 8-up.
    std::optional<CBitmapLayer> NupBookletPages() const
    {
        const int kb = d.K() * 2 + d.B();
        if (s.multipleUp == 2) {
            const std::optional<int> i = d.I2();
            if (!i) return std::nullopt;
            static constexpr CPoint kAt[4] = {{85, 29}, {85, 58}, {100, 13}, {135, 13}};
            return Layer(23878 + (kb * 2 + *i) * 2 + d.R(), kAt[kb].x, kAt[kb].y, kKindFrame);
        }
        const std::optional<int> i = d.I4();
        if (!i) return std::nullopt;
        const int row = (kb * 4 + *i) * 2 + d.R();
        if (s.multipleUp == 4) {
            static constexpr CPoint kAt[4] = {{100, 13}, {135, 13}, {85, 29}, {85, 58}};
            return Layer(23894 + row, kAt[kb].x, kAt[kb].y, kKindFrame);
        }
        static constexpr CPoint kAt[4] = {{85, 29}, {85, 58}, {100, 13}, {135, 13}};
        return Layer(23926 + row, kAt[kb].x, kAt[kb].y, kKindFrame);
    }
    void BookletGroup()
    {
        const int sb = d.S() * 2 + d.B();
        // The second booklet is added before the main one, so that it comes earlier in the
        // stacking.
        const bool subsets = s.divide != 0;
        if (subsets && d.Kvl()) {
            if (d.KvlNup()) {
                AddShifted(BookletSheet());
            } else {
                // For other counts a ready-made bitmap takes the place of the shifted sheet.
                const CRow& mark = kSubsetMarkRows[sb];
                Add(Layer(mark.id, mark.x, mark.y, kKindPage));
            }
        }
        if (subsets && d.KvlNup()) AddShifted(BookletPages());
        if (subsets && d.C() && d.KvlNup()) AddShifted(BookletMarks());
        // The staple of the second booklet needs subsets but, unlike its sheet, not KVL.
        if (subsets && s.foldAndStaple == 1) {
            const CRow& staple = kSubsetStapleRows[sb];
            Add(Layer(staple.id, staple.x, staple.y, kKindFrame));
        }
        Add(BookletSheet());
        Add(BookletPages());
        if (d.C()) Add(BookletMarks());
        if (d.KvlNup()) Add(NupBookletPages());
        if (s.foldAndStaple == 1) {
            const CRow& staple = kFoldStapleRows[sb];
            Add(Layer(staple.id, staple.x, staple.y, kKindFrame));
        }
    }

    // --- perfect binding and the icons
    std::optional<CBitmapLayer> PerfectBinding() const
    {
        // Binding position 2 (right) selects rows 2 and 3, position 1 (top) rows 4 and 5. Top
        // binding with a printed front cover is row 5, bitmap 28702.
        const int position = s.bindingPosition == 2 ? 2 : s.bindingPosition == 1 ? 4 : 0;
        const int row = position + (s.coverPrinting == 1 || s.coverPrinting == 3 ? 1 : 0);
        const CRow& binding = kPerfectBindingRows[row];
        return Layer(binding.id, binding.x, binding.y, kKindFrame);
    }
    // The icons stand 32 apart in columns at x 2 and 36. CFinishingBitmapTT::PlaceTools() lays its
    // tool rectangles over the same grid, so the places have to change together.
    void Icons()
    {
        if (s.imageRotation <= 3) Add(Layer(24157 + d.O() * 4 + s.imageRotation, 2, 0, kKindPage));
        if (s.collate <= 1) Add(Layer(24165 + static_cast<INT>(s.collate), 2, 32, kKindPage));
        // Inserts and covers.
        const int t = s.ohpInserts != 1 ? 0 : s.ohpInsertsPrinted == 1 ? 2 : 1;
        // Printed is 1 and blank is 2 here, the reverse of the digit t for the inserts above.
        const int f = s.frontCover != 1 ? 0 : s.frontCoverPrinted == 1 ? 1 : 2;
        // The weights are 24 for t, 12 for separators, 6 for the back cover, 2 for f and 1 for a
        // start banner. Separators with a back cover give row 18, which lies in the run from 6, so
        // bitmap 24191 + 12 = 24203.
        const int row = (((t * 2 + (s.separators ? 1 : 0)) * 2 + (s.backCover ? 1 : 0)) * 3 + f) * 2 +
                        (s.bannerSheet == 1 ? 1 : 0);
        for (const CRun& run : kInsertRuns)
            if (row >= run.first && row <= run.last) Add(Layer(run.id + (row - run.first), 2, 64, kKindFrame));
        const int overlays = ((s.headerFooter ? 1 : 0) * 2 + (s.watermark ? 1 : 0)) * 2 + (s.formOverlay ? 1 : 0);
        // The test for 0 is needed: 24166 itself is the icon for collation switched on. Watermark
        // with form overlay is 3, bitmap 24169.
        if (overlays) Add(Layer(24166 + overlays, 2, 96, kKindPage));
        if (s.mixedSize == 1 || s.stapleCode == 9 || s.stapleCode == 10 || s.punchCode == 5 || s.foldingCode == 6)
            Add(Layer(24245 + d.O(), 36, 0, kKindPage));
        std::optional<int> fold;
        switch (s.foldingCode) {
        // Code 6 uses the Z-fold pictures of code 1 and also brings up the mixed-size icon above.
        case 1:
        case 6: fold = s.zFoldOrientation ? 1 : 0; break;
        case 2: fold = 2 + (s.foldOutside ? 1 : 0); break;
        case 3: fold = 4 + (s.foldOutside ? 1 : 0); break;
        case 4: fold = 6 + (s.foldOutside ? 1 : 0); break;
        case 5: fold = 8; break;
        default: break;
        }
        // Code 3 folded outside is 5, bitmap 24252; a code outside 1 to 6 gives no icon.
        if (fold) Add(Layer(24247 + *fold, 36, 32, kKindPage));
    }

    const FinishingPreviewState& s;
    CDigits d;
    CBitmapLayers& out;
};

} // namespace

// Fails only for a null state. The result is built in a local and copied at the end, so the
// caller's state is never half filled.
bool CollectPreviewState(IDataMgr* data, FinishingPreviewState* state)
{
    if (!state) return false;
    const CReader r{data};
    FinishingPreviewState s{};
    // In these chains the last value catches every option not named before it, so an unknown
    // option does not fail but counts as that value.
    s.nupOrientation = r.Is("NupOrientation", "Auto") ? 0 : r.Is("NupOrientation", "Portrait") ? 1 : 2;
    s.orientation = r.Is("Orientation", "Portrait") ? 1 : 2;
    IDeviceModelMgr* model = data ? data->GetDeviceModelMgr() : nullptr;
    std::string sheet;
    if (model) GetNupOrientation(sheet, model);
    // Anything but "Portrait" counts as landscape, also when there is no device model to ask.
    s.sheetOrientation = sheet == "Portrait" ? 1 : 2;
    s.collate = r.Is("Collate", "On") ? 1 : 0;
    s.duplex = r.Is("Duplex", "None") ? 1 : r.Is("Duplex", "DuplexLongEdge") ? 2 : 3;
    s.monochrome = r.Is("ColorSwitch", "Mono") || r.Is("OutputColor", "Gray") ? 1 : 0;
    s.ohpInserts = r.Is("OHPInsertEnabled", "On") ? 1 : 0;
    static const std::pair<const char*, WORD> kPages[] = {{"None", 1}, {"2Up", 2}, {"4Up", 4},
                                                          {"8Up", 8},  {"9Up", 9}, {"16Up", 16}};
    // 32 has no entry in the table; it is what remains when no option matches.
    s.multipleUp = 32;
    for (const auto& [option, pages] : kPages)
        if (r.Is("MultipleUp", option)) s.multipleUp = pages;
    // Depends on the page count set just above. The codes for 2-up (1, 2) and for the rest (3 to
    // 6) do not overlap, which is how I2() and I4() reject each other's orders.
    if (s.multipleUp == 2)
        s.imageOrder = r.Is("ImageOrder", "Regular_Horz") ? 1 : r.Is("ImageOrder", "Converse_Horz") ? 2 : 0;
    else
        s.imageOrder = r.Is("ImageOrder", "Regular_Horz")    ? 3
                       : r.Is("ImageOrder", "Regular_Vert")  ? 4
                       : r.Is("ImageOrder", "Converse_Horz") ? 5
                                                             : 6;
    s.drawOutlines = r.Is("DrawOutlines", "On") ? 1 : 0;
    s.pageLayout = r.Is("PageLayout", "None") ? 0 : r.Is("PageLayout", "Poster") ? 1 : 2;
    static const std::pair<const char*, WORD> kPosters[] = {
        {"1x2", 0x0102}, {"1x3", 0x0103}, {"1x4", 0x0104}, {"2x2", 0x0202}, {"3x3", 0x0303}};
    // The high byte is the first number of the option and the low byte the second, so "1x3" is
    // 0x0103; 4x4 is the fallback.
    s.posterMode = 0x0404;
    for (const auto& [option, mode] : kPosters)
        if (r.Is("PosterMode", option)) s.posterMode = mode;
    s.posterCropMarks = r.Is("PosterCropMarks", "Off") ? 0 : 1;
    std::u16string watermark;
    // A watermark counts as set only if its name can be read and is not empty.
    s.watermark = data && SUCCEEDED(data->GetOptionW("wmName", watermark)) && !watermark.empty() ? 1 : 0;
    s.stapleCode = model ? GetStapleCode(model) : 0;
    s.punchCode = model ? GetPunchCode(model) : 0;
    s.bindEdge = r.Is("BindEdge", "LeftTop") ? 0 : 1;
    s.divide = r.Is("Divide", "NoSubsets") ? 0 : r.Is("Divide", "AutoSubsets") ? 1 : 2;
    s.imageRotation = r.Is("ImageRotation", "Off")         ? 0
                      : r.Is("ImageRotation", "Landscape") ? 1
                      : r.Is("ImageRotation", "Portrait")  ? 2
                                                           : 3;
    s.ohpInsertsPrinted = r.Is("OHPInsertPrint", "Printed") ? 1 : 0;
    // These are table digits, not hole counts: 2 stands for three holes and 1 for four, as
    // Punches() expects.
    s.punchHoles = r.Is("PunchHoleInMenu", "3Hole") ? 2 : r.Is("PunchHoleInMenu", "4Hole") ? 1 : 0;
    s.foldAndStaple = r.Is("BookletFinishing", "FoldAndStaple") ? 1 : 0;
    // Only 1, the start page, affects the picture; Icons() treats 0 and 2 alike.
    s.bannerSheet = r.Is("BannerSheet", "None") ? 2 : r.Is("BannerSheet", "StartPage") ? 1 : 0;
    s.frontCover = r.Is("AddFrontCover", "On") ? 1 : 0;
    s.frontCoverPrinted = r.Is("PrintOnFrontCover", "On") ? 1 : 0;
    s.backCover = r.Is("AddBackCover", "On") ? 1 : 0;
    s.separators = r.Is("InsertSeparators", "Off") ? 0 : 1;
    s.formOverlay = r.Is("FormOverlay", "On") ? 1 : 0;
    s.mixedSize = r.Is("EnableMixSizePrint", "False") ? 0 : 1;
    s.foldingCode = static_cast<BYTE>(model ? GetFoldingCode(model) : 0);
    s.zFoldOrientation = r.Is("ZFoldHalfSheetOrientation", "LeftBind") ? 0 : 1;
    s.foldOutside = r.Is("FoldingType", "CTriFoldSingleOutside") || r.Is("FoldingType", "ZTriFoldSingleOutside") ||
                            r.Is("FoldingType", "BiFoldSingleOutside")
                        ? 1
                        : 0;
    // One printed item out of the six is enough.
    s.headerFooter = 0;
    for (const char* item : {"HFUserNameToPrint", "HFUserIDToPrint", "HFDocNameToPrint", "HFPageNumberToPrint",
                             "HFDateToPrint", "HFTimeToPrint"})
        if (r.Is(item, "On")) s.headerFooter = 1;
    s.perfectBinding = r.Is("EnablePerfectBinding", "True") ? 1 : 0;
    // When perfect binding is off, both fields keep the zero from the initialisation, so changes
    // to these settings do not make the state differ.
    if (s.perfectBinding) {
        s.bindingPosition = r.Is("BindingPosition", "TopBind") ? 1 : r.Is("BindingPosition", "RightBind") ? 2 : 0;
        s.coverPrinting = r.Is("CoverPaperPrintingOptions", "None")        ? 0
                          : r.Is("CoverPaperPrintingOptions", "FrontOnly") ? 1
                          : r.Is("CoverPaperPrintingOptions", "BackOnly")  ? 2
                                                                           : 3;
    }
    *state = s;
    return true;
}

// Appends to the list without emptying it first.
void BuildFinishingLayers(const FinishingPreviewState& state, const std::string& pdlKind, CBitmapLayers& layers)
{
    // The builder lives only for this statement, so its references to the state and the list do
    // not outlast the call.
    CLayerBuilder(state, pdlKind, layers).Build();
}

} // namespace Zqpf
