#pragma once
// Media in memory for the settings tests: a store class whose value locations (the printer's
// data, the user's key, the document settings file) read and write a shared map instead of
// their real media, so a test can put a distinct value in each medium and see which one a
// transfer loads and where a save writes. The chains between the locations are those of the
// real stores: the document file falls back to the user's key, the user's key to the printer's
// data, the printer's data and a favourite to the default.

#include "framework/foundation/strings.h"
#include "framework/settings/CPreservation.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace plvtest {

enum class EMedium
{
    PrinterData,
    User,
    Document,
};

struct CMediumWrite
{
    EMedium medium;
    std::u16string subKey, keyword, value;
};

struct CFakeMediaState
{
    std::map<std::tuple<EMedium, std::u16string, std::u16string>, std::u16string> values;
    std::vector<CMediumWrite> writes;
    int reads = 0; // location reads that found a value

    void Put(EMedium medium, std::u16string_view subKey, std::string_view keyword, std::string_view value)
    {
        values[{medium, std::u16string(subKey), Zqpf::Utf8ToWString(keyword)}] = Zqpf::Utf8ToWString(value);
    }
};

// The media of the running test; tests clear it in SetUp.
inline CFakeMediaState& FakeMedia()
{
    static CFakeMediaState state;
    return state;
}

template <class TStore> class CFakeMedia : public TStore
{
public:
    using TStore::TStore;

    bool ReadDocumentFile(std::u16string_view subKey, std::u16string_view keyword,
                          std::u16string* value) override
    {
        return Find(EMedium::Document, subKey, keyword, value) || this->ReadUserValue(subKey, keyword, value);
    }
    bool ReadUserValue(std::u16string_view subKey, std::u16string_view keyword,
                       std::u16string* value) override
    {
        return Find(EMedium::User, subKey, keyword, value) ||
               this->ReadPrinterDataValue(subKey, keyword, value);
    }
    bool ReadUserValueOrDefault(std::u16string_view subKey, std::u16string_view keyword,
                                std::u16string* value) override
    {
        return Find(EMedium::User, subKey, keyword, value) || this->GetDefaultValue(keyword, value);
    }
    bool ReadPrinterDataValue(std::u16string_view subKey, std::u16string_view keyword,
                              std::u16string* value) override
    {
        return Find(EMedium::PrinterData, subKey, keyword, value) || this->GetDefaultValue(keyword, value);
    }
    bool WriteDocumentFile(std::u16string_view subKey, std::u16string_view keyword,
                           std::u16string_view value) override
    {
        return Record(EMedium::Document, subKey, keyword, value);
    }
    bool WriteUserValue(std::u16string_view subKey, std::u16string_view keyword,
                        std::u16string_view value) override
    {
        return Record(EMedium::User, subKey, keyword, value);
    }
    bool WritePrinterDataValue(std::u16string_view subKey, std::u16string_view keyword,
                               std::u16string_view value) override
    {
        return Record(EMedium::PrinterData, subKey, keyword, value);
    }

private:
    static bool Find(EMedium medium, std::u16string_view subKey, std::u16string_view keyword,
                     std::u16string* value)
    {
        const auto& values = FakeMedia().values;
        const auto found = values.find({medium, std::u16string(subKey), std::u16string(keyword)});
        if (found == values.end()) return false;
        ++FakeMedia().reads;
        *value = found->second;
        return true;
    }
    static bool Record(EMedium medium, std::u16string_view subKey, std::u16string_view keyword,
                       std::u16string_view value)
    {
        FakeMedia().writes.push_back(
            {medium, std::u16string(subKey), std::u16string(keyword), std::u16string(value)});
        FakeMedia().values[{medium, std::u16string(subKey), std::u16string(keyword)}] = std::u16string(value);
        return true;
    }
};

} // namespace plvtest
