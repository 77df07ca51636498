#pragma once
// The public DEVMODE's paper fields as the print cores keep them in step with their paper
// option: when a DEVMODE's paper changes, the core writes its paper code (the spooler's form
// index + 1 for a standard paper, DMPAPER_USER for another one, the PostScript core's custom
// paper code for its custom page size), its width and length in tenths of a millimetre and the
// form name, and marks those fields in dmFields.

#include "platform/types.h"

#include "platform/devmode.h"

#include <string_view>

namespace plvcore {

// The paper code of the PostScript core's custom page size.
inline constexpr SHORT kPostScriptCustomPaper = 32767;

// A standard paper: its option keyword in a GPD or PPD (compared without case), its paper code
// and the name of its form in the spooler's forms database.
struct CStandardPaper
{
    const char* keyword;
    SHORT code;
    const char16_t* formName;
};

// The standard paper of an option keyword, or null.
const CStandardPaper* FindStandardPaper(std::string_view keyword);

// Writes the paper fields into `devmode`, a buffer of `size` bytes (0: as large as its dmSize
// says): dmPaperSize `code`, dmPaperWidth and dmPaperLength `width` and `length` (tenths of a
// millimetre; a value beyond 16 bits is not written, nor is its field bit set), dmFormName
// `formName` (cut to 31 characters; none when empty), and their bits in dmFields. Only fields
// that lie within both dmSize and `size` are written.
void WritePublicPaper(DEVMODEW* devmode, DWORD size, SHORT code, INT32 width, INT32 length,
                      std::u16string_view formName);

} // namespace plvcore
