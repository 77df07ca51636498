#pragma once
// Test support for the special-pages list: the option codes of a table-made model's special-page
// features and a writer of packed lists ("SpecialPagesSummary") byte by byte, so that a test
// fills the list through the settings as a sheet does.

#include "ui/controls/testhelpers/table_settings.h"

#include <string>
#include <vector>

namespace plvtest {

// The special-page features with "*Value:" codes, the first option of each current.
inline void AddSpecialPageFeatures(CControlsTable& table)
{
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, int>>>> features = {
        {"CoverOptions", {{"None", 0}, {"FrontOnly", 1}, {"BackOnly", 2}, {"Both", 3}, {"BothDifferent", 4}}},
        {"SPPaperSize", {{"A4", 9}, {"A3", 8}, {"SpecifySize", 256}}},
        {"SPPaperColor", {{"White", 1}, {"Blue", 2}, {"Custom3", 23}}},
        {"SPPaperType", {{"Plain", 1}, {"Thick", 2}, {"Tab2", 12}, {"Custom1", 21}}},
        {"CoverPrintingOptions", {{"Blank", 0}, {"PrintFront", 1}}},
        {"BackCoverPrintingOptions", {{"Blank", 0}, {"PrintBack", 2}}},
        {"InsertOptions", {{"Before", 0}, {"After", 1}}},
        {"ExceptionDuplex", {{"None", 0}, {"Simplex", 1}}},
        {"SPTray8Inserter", {{"Off", 0}, {"On", 1}}},
        {"Units", {{"Millimeter", 0}, {"Inches", 1}, {"Point", 2}}},
    };
    for (const auto& [feature, options] : features) {
        std::vector<std::string> names;
        for (const auto& [option, code] : options) {
            names.push_back(option);
            table.optionAttributes[{feature, option, "*Value:"}] = {std::to_string(code)};
        }
        table.Feature(feature, names);
    }
    table.options["NumberInSequence"] = "1";
}

// A packed list written record by record with the codes above.
class CSPBytes
{
public:
    CSPBytes() : m_bytes(4, 0) {}
    // type 1 or 2.
    CSPBytes& Cover(int type, int coverOption, int size = 9, int color = 1, int paperType = 1,
                    int printing = 0, int inserter = 0)
    {
        Add({static_cast<BYTE>(type), 14, static_cast<BYTE>(coverOption)});
        Word(size);
        Add({static_cast<BYTE>(color), static_cast<BYTE>(paperType), static_cast<BYTE>(printing),
             static_cast<BYTE>(inserter), 0});
        Word(0);
        Word(0);
        return Counted();
    }
    CSPBytes& Insert(int page, int quantity = 1, int paperType = 1, int size = 9)
    {
        Add({3, 17, static_cast<BYTE>(page == 0 ? 0 : 1)});
        Word(size);
        Add({1, static_cast<BYTE>(paperType), 0, 0});
        Word(quantity);
        Word(page);
        Word(0);
        Word(0);
        return Counted();
    }
    CSPBytes& Exception(int first, int last, int paperType = 1, int duplex = 0)
    {
        Add({4, 16});
        Word(9);
        Add({1, static_cast<BYTE>(paperType), static_cast<BYTE>(duplex), 0});
        Word(first);
        Word(last);
        Word(0);
        Word(0);
        return Counted();
    }
    // The list: the count, the records, the end byte and zeros up to 8283 bytes.
    std::vector<BYTE> Bytes() const
    {
        std::vector<BYTE> out = m_bytes;
        out[0] = static_cast<BYTE>(m_count & 0xFF);
        out[1] = static_cast<BYTE>(m_count >> 8);
        out.push_back(0);
        out.resize(8283, 0);
        return out;
    }

private:
    void Add(std::initializer_list<BYTE> bytes) { m_bytes.insert(m_bytes.end(), bytes); }
    void Word(int value)
    {
        m_bytes.push_back(static_cast<BYTE>(value & 0xFF));
        m_bytes.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
    }
    CSPBytes& Counted()
    {
        ++m_count;
        return *this;
    }
    std::vector<BYTE> m_bytes;
    int m_count = 0;
};

} // namespace plvtest
