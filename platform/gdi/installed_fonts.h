#pragma once
// The fonts installed on the machine and the choice of a face for a logical font. Platform code
// only (platform/gdi.h says what callers see).
//
// Installed fonts are the values of HKEY_LOCAL_MACHINE "SOFTWARE\Microsoft\Windows
// NT\CurrentVersion\Fonts", as the system keeps them: each value name is a face's full name
// followed by " (TrueType)", its data the font file (a bare file name lies in
// "C:\Windows\Fonts"; any other text is a Windows path). Faces whose names end in a style word
// (" Bold", " Italic", " Bold Italic", " Oblique", " Bold Oblique", " Regular", " Light")
// belong to the family named by the rest; every other face is a family of its own.
//
// Every machine root's set-up installs the faces of Debian's fonts-dejavu-core from the host
// folder named by the setting "DejaVuFontFolder" (default "/usr/share/fonts/truetype/dejavu"),
// each under the full name its own naming table gives, and substitutes "MS Shell Dlg" and "MS
// Shell Dlg 2" by "DejaVu Sans" in the FontSubstitutes key.

#include "platform/gdi.h"
#include "platform/types.h"

#include <memory>
#include <string>
#include <vector>

class CFontFile;

inline constexpr const char16_t* kFontsKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
inline constexpr const char16_t* kFontSubstitutesKey =
    u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes";
// The family of last resort, which every machine has.
inline constexpr const char16_t* kFallbackFamily = u"DejaVu Sans";

struct CInstalledFace
{
    std::u16string family;
    std::u16string fullName;
    std::u16string style; // "Regular" when the full name ends in no style word
    std::u16string file;  // the value's data
    bool bold = false;
    bool italic = false;
};

// The installed TrueType faces, ordered by family, then full name (UTF-16 code units). Names
// too long for LOGFONTW (a family of 32 characters or more, a full name of 64) are left out.
std::vector<CInstalledFace> PlvInstalledFaces();

// The host path of an installed face's file.
std::string PlvFontFileHostPath(const CInstalledFace& face);

// The face chosen for a logical font (see platform/gdi.h) and its file; null with
// ERROR_FILE_NOT_FOUND when no installed face can be read.
struct CFontChoice
{
    std::u16string family;
    std::shared_ptr<CFontFile> file;
    bool bold = false;   // the face itself is bold
    bool italic = false; // the face itself is italic
};
bool PlvChooseFontFace(const LOGFONTW& font, CFontChoice& choice);

// The core DejaVu files, in the order they are installed.
inline constexpr const char* kDejaVuCoreFiles[] = {"DejaVuSans.ttf",     "DejaVuSans-Bold.ttf",
                                                  "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                                                  "DejaVuSerif.ttf",    "DejaVuSerif-Bold.ttf"};
// The host folder they are installed from.
std::string PlvDejaVuFolder();
