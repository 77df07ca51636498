#pragma once
// The cover page of a fax job: the fields of the fax library's cover data, the layout of its
// sender, recipient and comment blocks, and their drawing as filled glyph outlines through the
// graphics layer (ui/graphics/gdi/MiniGdi.h), in the page language of the printer.
//
// Texts are laid out in reference pixels (the screen's resolution) on the memory DC of the page
// and scaled to the device when drawn. Drawing objects are made inside the calls: the graphics
// module must be started (a CGraphics on the page), else CMiniGdiError is thrown.

#include "framework/model/outside/CDFaxHandlerProxy.h"

#include "platform/gdi.h"
#include "platform/types.h"

#include <functional>
#include <string>
#include <vector>

namespace Zqpf {

class CGraphics;
class GDIInfo;
class IDataMgr;

// The fields of a packed cover-data block (see CFaxAddressBlock) that the page reads; a null or
// out-of-block pointer reads as an empty text.
struct CFaxCoverFields
{
    INT32 wanted = 0;
    BYTE paper = 0;         // 0 "A4", 1 "Letter"
    BYTE recipientForm = 0; // 0 none, 1 a list of names, 2 one text
    BYTE senderWanted = 0;
    std::vector<std::u16string> names;
    std::u16string recipientText;
    std::u16string comment;
    std::u16string sender1;
    std::u16string sender2;
    std::u16string after22551;
    std::u16string after22550;
    std::u16string sender3;
};
// False for a block shorter than its 72-byte head.
bool ReadFaxCoverFields(const CFaxAddressBlock& block, CFaxCoverFields* fields);

// Texts of the cover page in the plug-in's string library.
inline constexpr UINT kFaxSenderTitle = 22547;
inline constexpr UINT kFaxRecipientTitle = 22548;
inline constexpr UINT kFaxCommentTitle = 22549;
inline constexpr UINT kFaxLabel22550 = 22550;
inline constexpr UINT kFaxLabel22551 = 22551;

struct CFaxDrawContext
{
    CGraphics* graphics = nullptr;
    HDC dc = nullptr; // the page's memory DC
    SIZE page{};      // reference pixels
    RECT imageable{}; // left, top, width, height in reference pixels
    const GDIInfo* reference = nullptr;
    const CFaxCoverFields* cover = nullptr;
    IDataMgr* data = nullptr; // the resource texts
    // Told of every text drawn (its box, font and DrawText format); for the tests.
    std::function<void(const RECT&, const LOGFONTW&, const std::u16string&, UINT)> observer;
};

// Draws `text` in `rect` (reference pixels) with the font and DrawText format; `*height` is what
// DrawTextW answers. True when the scaling, the capture of the outlines and their fill succeeded.
bool DrawFaxText(CFaxDrawContext& context, RECT& rect, const LOGFONTW& font, const std::u16string& text,
                 UINT format, int* height);
// One word-wrapped line block at rect.top, moving rect.top past it; an empty text answers true.
bool DrawFaxLine(CFaxDrawContext& context, RECT& rect, const LOGFONTW& font, const std::u16string& text);
// The whole page: true when every block drawn succeeded (a failed block skips the later ones).
bool DrawFaxCoverSheet(CFaxDrawContext& context);

} // namespace Zqpf
