/*
 * Finds standard papers by keyword in a fixed table and writes a chosen paper into a DEVMODE. Each
 * write is preceded by a bounds check, because callers may pass a structure shorter than the full
 * DEVMODEW; a field that does not fit is skipped and its bit in dmFields left alone.
 */
#include "host/printcore/paper_fields.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace plvcore {

namespace {

// The codes are the Windows DMPAPER_ values and have gaps, so the table is searched and never
// indexed by code.
constexpr CStandardPaper kStandardPapers[] = {
    {"Letter", 1, u"Letter"},
    {"Tabloid", 3, u"Tabloid"},
    {"Ledger", 4, u"Ledger"},
    {"Legal", 5, u"Legal"},
    {"Statement", 6, u"Statement"},
    {"Executive", 7, u"Executive"},
    {"A3", 8, u"A3"},
    {"A4", 9, u"A4"},
    {"A5", 11, u"A5"},
    {"B4", 12, u"B4 (JIS)"},
    {"B5", 13, u"B5 (JIS)"},
};

// Folds ASCII letters only, independent of the locale. The sizes are compared first, which keeps
// std::equal from reading past b.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Whether the field at `offset` of `length` bytes lies within the DEVMODE.
bool Holds(const DEVMODEW* devmode, DWORD size, size_t offset, size_t length)
{
    const size_t end = offset + length;
    return end <= devmode->dmSize && (size == 0 || end <= size);
}

} // namespace

const CStandardPaper* FindStandardPaper(std::string_view keyword)
{
    for (const CStandardPaper& paper : kStandardPapers)
        if (EqualsNoCase(paper.keyword, keyword)) return &paper;
    return nullptr;
}

void WritePublicPaper(DEVMODEW* devmode, DWORD size, SHORT code, INT32 width, INT32 length,
                      std::u16string_view formName)
{
    // The size test comes first because Holds reads dmSize, which must itself lie in the buffer.
    // Without room for dmFields nothing is written.
    if (!devmode || (size != 0 && size < offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) ||
        !Holds(devmode, size, offsetof(DEVMODEW, dmFields), sizeof(DWORD)))
        return;
    // Starts from the present bits, so those of unrelated fields survive.
    DWORD fields = devmode->dmFields;
    if (Holds(devmode, size, offsetof(DEVMODEW, dmPaperSize), sizeof(SHORT))) {
        devmode->dmPaperSize = code;
        fields |= DM_PAPERSIZE;
    }
    // A4's 2100 and 2970 pass; 0, negatives and 32768 leave the old value and bit in place.
    const auto fits = [](INT32 value) { return value > 0 && value <= 0x7FFF; };
    if (Holds(devmode, size, offsetof(DEVMODEW, dmPaperWidth), sizeof(SHORT)) && fits(width)) {
        devmode->dmPaperWidth = static_cast<SHORT>(width);
        fields |= DM_PAPERWIDTH;
    }
    if (Holds(devmode, size, offsetof(DEVMODEW, dmPaperLength), sizeof(SHORT)) && fits(length)) {
        devmode->dmPaperLength = static_cast<SHORT>(length);
        fields |= DM_PAPERLENGTH;
    }
    if (Holds(devmode, size, offsetof(DEVMODEW, dmFormName), sizeof(devmode->dmFormName))) {
        // Zeroing the whole field removes the rest of a longer old name and supplies the
        // terminator.
        std::memset(devmode->dmFormName, 0, sizeof(devmode->dmFormName));
        const size_t characters = std::min<size_t>(formName.size(), CCHFORMNAME - 1);
        std::memcpy(devmode->dmFormName, formName.data(), characters * sizeof(WCHAR));
        if (characters > 0)
            fields |= DM_FORMNAME;
        else
            fields &= ~DWORD(DM_FORMNAME);
    }
    devmode->dmFields = fields;
}

} // namespace plvcore
