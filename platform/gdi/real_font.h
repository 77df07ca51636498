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
    TEXTMETRICW m_metrics{};
    std::array<int, 256> m_latin{}; // advances of U+0000..U+00FF
};

// A text as it shows with its prefix marks: "&&" shows "&", a single "&" shows nothing (the
// character after it is the mnemonic, underlined when drawn).
std::u16string PlvWithoutPrefixes(std::u16string_view text);
