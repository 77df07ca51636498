#pragma once
// A logical font realized as one face at one size: its text metrics and character advances in
// pixels, by the rules of platform/gdi.h. Platform code only; immutable once made, so it may be
// shared by threads.

#include "platform/gdi.h"
#include "platform/types.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

class CFontFile;

class CRealFont
{
public:
    // The font realized for a logical description; realized fonts are cached for the machine
    // root (the cache is emptied by PlvResetProcessState()). Null with the last error set when
    // no face can be read.
    static std::shared_ptr<const CRealFont> Realize(const LOGFONTW& font);

    const TEXTMETRICW& Metrics() const { return m_metrics; }
    // The family name of the face chosen.
    const std::u16string& Face() const { return m_face; }
    const std::shared_ptr<CFontFile>& File() const { return m_file; }
    // The em height in pixels.
    int EmPixels() const { return m_em; }
    // Whether glyphs are drawn smoothed (every quality but NONANTIALIASED_QUALITY).
    bool Smooth() const { return m_smooth; }

    // The advance of one character in pixels.
    int Advance(char32_t codePoint) const;
    // The width of a text (UTF-16; a surrogate pair is one character, an unpaired surrogate
    // advances as a missing character).
    int Width(std::u16string_view text) const;

    CRealFont(std::u16string face, std::shared_ptr<CFontFile> file, int em, const LOGFONTW& font, bool faceBold);

private:
    int Scale(long long units) const;

    std::u16string m_face;
    std::shared_ptr<CFontFile> m_file;
    int m_em;
    LONG m_width; // lfWidth
    bool m_smooth;
    TEXTMETRICW m_metrics{};
    std::array<int, 256> m_latin{}; // advances of U+0000..U+00FF
};

// A text as it shows with its prefix marks: "&&" shows "&", a single "&" shows nothing (the
// character after it is the mnemonic, underlined when drawn).
std::u16string PlvWithoutPrefixes(std::u16string_view text);
// The same, and the index in the answer of the mnemonic character (-1 when there is none).
std::u16string PlvWithoutPrefixes(std::u16string_view text, int* mnemonic);

struct CDcTarget;
// Draws one line of text with its top-left at logical (x, y) in the target's text colour (on a
// cell of its background colour in OPAQUE mode), clipped to `clip` (surface coordinates) as
// well as the DC's area. `advances`, when given, holds each UTF-16 unit's advance; the character
// at `underlined` (an index of the text, or -1) is underlined. Callers hold no lock.
void PlvDrawTextLine(const CDcTarget& target, const CRealFont& font, int x, int y, std::u16string_view text,
                     const RECT* clip, const INT* advances, int underlined, bool opaque);
