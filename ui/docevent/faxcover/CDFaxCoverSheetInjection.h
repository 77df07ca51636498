#pragma once
// The page-language framing of a fax cover page: BeginPage opens the page into a growable
// buffer, the cover-sheet drawing follows, and EndPage closes it. CDFaxCoverSheetInjection_PS
// frames a PostScript page of the paper's size in points, with the page's y axis pointing down
// in device pixels; CDFaxCoverSheetInjection_PCL frames a PCL XL page (the media size of "A4"
// and "Letter" by their codes, any other paper by its dimensions), so that every page that is
// begun is ended as well. Neither keeps data of its own.

#include "framework/ddm/byte_buffer.h"

#include "platform/types.h"

#include <memory>
#include <string>

namespace Zqpf {

class IDFaxCoverSheetInjection
{
public:
    virtual ~IDFaxCoverSheetInjection() = default;
    // The paper's name and size (micrometres), the device resolution (dots per inch); the
    // bytes go to the buffer (BufferCreate made). Throws std::bad_alloc.
    virtual void BeginPage(const std::string& paper, INT32 width, INT32 height, INT32 resolutionX,
                           INT32 resolutionY, CByteBuffer** buffer) = 0;
    virtual void EndPage(CByteBuffer** buffer) = 0;
};

class CDFaxCoverSheetInjection_PS : public IDFaxCoverSheetInjection
{
public:
    void BeginPage(const std::string& paper, INT32 width, INT32 height, INT32 resolutionX, INT32 resolutionY,
                   CByteBuffer** buffer) override;
    void EndPage(CByteBuffer** buffer) override;
};

class CDFaxCoverSheetInjection_PCL : public IDFaxCoverSheetInjection
{
public:
    void BeginPage(const std::string& paper, INT32 width, INT32 height, INT32 resolutionX, INT32 resolutionY,
                   CByteBuffer** buffer) override;
    void EndPage(CByteBuffer** buffer) override;
};

// The framing of a "PDLKind" option: "PS" or "PCL"; none for any other.
std::unique_ptr<IDFaxCoverSheetInjection> CreateFaxCoverSheetInjection(const std::string& pdlKind);

} // namespace Zqpf
