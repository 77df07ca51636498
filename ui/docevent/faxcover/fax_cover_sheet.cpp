// The fax cover page's fields, layout and drawing.
#include "ui/docevent/faxcover/fax_cover_sheet.h"

#include "ui/graphics/gdi/MiniGdi.h"

#include "framework/model/manager/IDataMgr.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace Zqpf {

namespace {

// The pointer at `offset` of the block's head, as an index into the block; false when null or
// outside it.
bool PointerAt(const CFaxAddressBlock& block, size_t offset, size_t* index)
{
    // Copied bytewise because the block is plain bytes with no promise of alignment. The caller
    // must have checked that the block holds a whole record.
    const BYTE* pointer = nullptr;
    std::memcpy(&pointer, block.data.get() + offset, sizeof(pointer));
    const BYTE* begin = block.data.get();
    // The stored pointers are absolute addresses, so they count only if they point into this very
    // block. In a block of 300 bytes the address begin + 299 is accepted and begin + 300 is not.
    if (!pointer || pointer < begin || pointer >= begin + block.size) return false;
    *index = static_cast<size_t>(pointer - begin);
    return true;
}

// The zero-ended UTF-16 text at `index`, read no further than the block.
std::u16string TextAt(const CFaxAddressBlock& block, size_t* index)
{
    // The index is left just past the ending zero, so that a further call reads the next text:
    // "AB" at 10 ends with the index at 16. A text that the block's end cuts off is returned as
    // far as it goes, and a single odd byte at the end is not read.
    std::u16string text;
    while (*index + 2 <= block.size) {
        char16_t c;
        std::memcpy(&c, block.data.get() + *index, 2);
        *index += 2;
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

// Where the block's head holds the record's text pointer `i`.
constexpr size_t TextOffset(size_t i)
{
    return offsetof(FaxAddressRecord, texts) + i * sizeof(const WCHAR*);
}

std::u16string TextField(const CFaxAddressBlock& block, size_t offset)
{
    // A null pointer or one outside the block reads as an empty text, so a missing field is not an
    // error.
    size_t index = 0;
    if (!PointerAt(block, offset, &index)) return {};
    return TextAt(block, &index);
}

std::u16string ResourceText(const CFaxDrawContext& context, UINT id)
{
    std::u16string text;
    if (context.data) (void)context.data->GetPlugInString(id, text);
    return text;
}

int ScreenTextHeight(const std::u16string& text, const RECT& rect, UINT format)
{
    // No font is selected, so the height is that of the screen DC's default font, not of the font
    // the page is drawn in.
    const HDC screen = GetDC(nullptr);
    if (!screen) return 0;
    // DT_CALCRECT draws nothing but changes the rectangle it is given, hence the copy.
    RECT measured = rect;
    const int height = DrawTextW(screen, text.c_str(), -1, &measured, format | DT_CALCRECT);
    (void)ReleaseDC(nullptr, screen);
    return height;
}

// A title line in the bold copy of the font; false (top unchanged) when it draws nothing.
bool DrawTitle(CFaxDrawContext& context, RECT& rect, const LOGFONTW& font, int lineHeight, UINT id)
{
    LOGFONTW bold = font;
    bold.lfWeight = 700;
    // The line height only bounds the drawing; the top then moves by the height really drawn, even
    // when filling the outlines failed and the answer is false.
    rect.bottom = rect.top + lineHeight;
    int drawn = 0;
    const bool ok = DrawFaxText(context, rect, bold, ResourceText(context, id), DT_WORDBREAK, &drawn);
    if (drawn == 0) return false;
    rect.top += drawn;
    return ok;
}

} // namespace

bool ReadFaxCoverFields(const CFaxAddressBlock& block, CFaxCoverFields* fields)
{
    // This size check covers every fixed offset read below; the texts behind the pointers are
    // checked one by one.
    if (!fields || !block.data || block.size < sizeof(FaxAddressRecord)) return false;
    // Filled apart and moved out at the end, so *fields is untouched when the answer is false.
    CFaxCoverFields f;
    std::memcpy(&f.wanted, block.data.get() + offsetof(FaxAddressRecord, filled), 4);
    f.paper = block.data[offsetof(FaxAddressRecord, fields)];
    f.recipientForm = block.data[offsetof(FaxAddressRecord, fields) + 1];
    f.senderWanted = block.data[offsetof(FaxAddressRecord, fields) + 2];
    size_t index = 0;
    if (PointerAt(block, offsetof(FaxAddressRecord, destinations), &index)) {
        // The names stand back to back, each with its ending zero, and an empty one closes the
        // list: "Ann", "Bob" and an empty text give two names. At the block's end the text comes
        // back empty as well, so a list without its closing zero also ends.
        for (;;) {
            const size_t before = index;
            std::u16string name = TextAt(block, &index);
            if (name.empty() || index == before) break;
            f.names.push_back(std::move(name));
        }
    }
    f.recipientText = TextField(block, TextOffset(0));
    f.comment = TextField(block, TextOffset(1));
    f.sender1 = TextField(block, TextOffset(2));
    f.sender2 = TextField(block, TextOffset(3));
    // Pointers 4 and 5 stand in the reverse of the order in which their lines are drawn.
    f.after22551 = TextField(block, TextOffset(4));
    f.after22550 = TextField(block, TextOffset(5));
    f.sender3 = TextField(block, TextOffset(6));
    *fields = std::move(f);
    return true;
}

bool DrawFaxText(CFaxDrawContext& context, RECT& rect, const LOGFONTW& font, const std::u16string& text,
                 UINT format, int* height)
{
    CGraphics& graphics = *context.graphics;
    // Each call starts from a clean transform; otherwise the scales of successive texts would
    // multiply.
    graphics.ResetTransform();
    const INT32 refX = context.reference->LogPixelsX(), refY = context.reference->LogPixelsY();
    // Text is laid out in reference units and enlarged to the device: 600 dpi over a reference of
    // 96 scales by 6.25. A reference of zero skips the division and makes the result false, though
    // the text is still drawn.
    const bool scaled = refX > 0 && refY > 0 &&
                        graphics.Scale(FLOAT(double(graphics.ResolutionX()) / refX),
                                       FLOAT(double(graphics.ResolutionY()) / refY));
    if (context.observer) context.observer(rect, font, text, format);
    // The path draws on the graphics context's DC, which is `context.dc`.
    CPath path;
    int drawn = 0;
    // The text is caught as outlines instead of being printed as text, and the fill below puts it
    // on the page.
    const bool captured =
        path.AddDrawn([&](HDC dc) { drawn = DrawTextW(dc, text.c_str(), -1, &rect, format); }, &font);
    if (height) *height = drawn;
    bool filled = false;
    // A text that leaves no points counts as a failure, even if *height reports a line.
    if (!path.Points().empty()) filled = graphics.FillPath(CSolidBrush(RGB(0, 0, 0)), path);
    return scaled && captured && filled;
}

bool DrawFaxLine(CFaxDrawContext& context, RECT& rect, const LOGFONTW& font, const std::u16string& text)
{
    // An absent line succeeds without moving the top, so it leaves no gap.
    if (text.empty()) return true;
    rect.bottom = rect.top + ScreenTextHeight(text, rect, 0);
    int drawn = 0;
    const bool ok = DrawFaxText(context, rect, font, text, DT_WORDBREAK, &drawn);
    if (drawn == 0) return false;
    rect.top += drawn;
    return ok;
}

bool DrawFaxCoverSheet(CFaxDrawContext& context)
{
    const CFaxCoverFields& cover = *context.cover;
    const INT32 refX = context.reference->LogPixelsX(), refY = context.reference->LogPixelsY();
    LOGFONTW font{};
    // The negative height asks for a character height of 12 points: at 96 units per inch it is
    // -16.
    font.lfHeight = -MulDiv(12, refX, 72);
    font.lfWeight = 400;
    font.lfCharSet = 1;
    const std::u16string face = u"MS Shell Dlg";
    // The font was zeroed, so the 12 characters of the name are followed by the ending zero it
    // needs.
    std::copy(face.begin(), face.end(), font.lfFaceName);
    (void)SetTextColor(context.dc, RGB(0, 0, 0));

    // One line's height, the unit for the gaps and for the height limits below.
    const int h = ScreenTextHeight(u" ", RECT{0, 0, 0, 0}, 0);
    RECT rect{};
    // The text column starts 0.5 inch from the left and 1.5 inches from the top and is 7 inches
    // wide: at 600 units per inch left is 300, top 900 and right 4500.
    rect.left = static_cast<LONG>(std::trunc(0.5 * refX));
    rect.top = static_cast<LONG>(std::trunc(1.5 * refY));
    rect.right = rect.left + static_cast<LONG>(std::trunc(7.0 * refX));

    // Every later step asks for this flag, so the first failure ends the drawing and what was
    // drawn before stays.
    bool ok = true;
    if (cover.senderWanted && (!cover.sender1.empty() || !cover.sender2.empty() || !cover.sender3.empty() ||
                               !cover.after22551.empty() || !cover.after22550.empty())) {
        ok = DrawTitle(context, rect, font, h, kFaxSenderTitle);
        const std::u16string lines[3] = {cover.sender1, cover.sender2, cover.sender3};
        for (const std::u16string& line : lines)
            if (ok) ok = DrawFaxLine(context, rect, font, line);
        if (ok && !cover.after22550.empty())
            ok = DrawFaxLine(context, rect, font, ResourceText(context, kFaxLabel22550) + cover.after22550);
        if (ok && !cover.after22551.empty())
            ok = DrawFaxLine(context, rect, font, ResourceText(context, kFaxLabel22551) + cover.after22551);
        if (ok) rect.top += h / 2;
    }
    const BYTE form = cover.recipientForm;
    // The title is left out when the chosen form has nothing to show. A form other than 0, 1 and 2
    // gets the title alone.
    const bool noRecipients =
        form == 0 || (form == 2 && cover.recipientText.empty()) || (form == 1 && cover.names.empty());
    if (ok && !noRecipients) {
        ok = DrawTitle(context, rect, font, h, kFaxRecipientTitle);
        int drawn = 0;
        if (ok && form == 2) {
            // The rectangle is one line high, but DT_NOCLIP lets a wrapped text run on below it,
            // and the top then moves by the full height.
            rect.bottom = rect.top + h;
            ok = DrawFaxText(context, rect, font, cover.recipientText, DT_WORDBREAK | DT_NOCLIP, &drawn) &&
                 drawn != 0;
            if (ok) rect.top += drawn + h / 2;
        } else if (ok && form == 1) {
            std::u16string joined;
            for (const std::u16string& name : cover.names) {
                if (!joined.empty()) joined += u' ';
                joined += name;
            }
            // The names wrap as one text and, without DT_NOCLIP, are held to 25 line heights.
            rect.bottom = rect.top + 25 * h;
            ok = DrawFaxText(context, rect, font, joined, DT_WORDBREAK, &drawn) && drawn != 0;
            if (ok) rect.top += drawn + h / 2;
        }
    }
    if (ok && !cover.comment.empty()) {
        ok = DrawTitle(context, rect, font, h, kFaxCommentTitle);
        if (ok) {
            // The comment gets 15 line heights, but no more than the paper allows: with 600 units
            // per inch, h = 100 and top = 6000, the bottom of 7500 is drawn back to 6720 on A4 and
            // 6300 on Letter.
            rect.bottom = rect.top + 15 * h;
            if (cover.paper == 0)
                rect.bottom = std::min<LONG>(rect.bottom, static_cast<LONG>(std::trunc(11.2 * refY)));
            else if (cover.paper == 1)
                rect.bottom = std::min<LONG>(rect.bottom, static_cast<LONG>(std::trunc(10.5 * refY)));
            int drawn = 0;
            ok = DrawFaxText(context, rect, font, cover.comment, DT_WORDBREAK, &drawn) && drawn != 0;
            if (ok) rect.top += drawn;
        }
    }
    return ok;
}

} // namespace Zqpf
