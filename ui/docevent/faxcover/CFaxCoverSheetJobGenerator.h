#pragma once
// The generator of a fax job's cover page: on a memory DC compatible with a DC of the printer it
// draws the page of fax_cover_sheet.h through the graphics layer, framed in the printer's page
// language (CDFaxCoverSheetInjection.h), and answers the page's bytes in a growable buffer, the
// data of render data item 0x2003.
//
// No page is made (false, no buffer) without a model, printer or DEVMODE, for a "PDLKind" other
// than "PS" and "PCL", for a cover paper whose "PaperDimension" or "ImageableArea" cannot be read
// whole, or when no DC of the printer can be had: a page that cannot be framed or sized is not
// sent. Errors of the graphics layer are caught here.

#include "framework/ddm/byte_buffer.h"
#include "framework/model/outside/CDFaxHandlerProxy.h"

#include "platform/types.h"

#include <string>
#include <vector>

namespace Zqpf {

class IDataMgr;
class IDeviceModelMgr;
struct CFaxCoverFields;

// "A4" for paper 0, "Letter" for 1, empty for any other value.
std::string GetFaxCoverPaperName(const CFaxCoverFields& cover);
// The cover paper's "ImageableArea" (left, top, right, bottom as the attribute lists them) and
// "PaperDimension" (width, height), micrometres; false when either has fewer numbers than that
// or the paper has no name.
bool GetPaperDimensionInfo(IDeviceModelMgr* model, const CFaxCoverFields& cover, INT32* width, INT32* height,
                           INT32* left, INT32* top, INT32* right, INT32* bottom);

// The cover page's bytes into *out (a new buffer the caller frees with FreeByteBuffer); false,
// *out null, when no page is made (see above).
bool GenerateFaxCoverSheet(CByteBuffer** out, IDataMgr* data, HANDLE printer, const CFaxAddressBlock& cover,
                           const std::vector<BYTE>& devmode);

} // namespace Zqpf
