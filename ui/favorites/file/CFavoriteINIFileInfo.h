#pragma once
// The favourites export file: one favourite as INI text, read and written through the platform's
// profile functions.
//
//   [Header]
//   Model Name=<the printer's driver name>
//   DRVVersion=<dmDriverVersion of its default DEVMODE, decimal>
//   Lang=<the writer's user language id, decimal>
//   CustomizeID=<the customisation identity>   only from a customised model
//   Sel Name=<the name as WStringToHex: four lower-case hex digits a UTF-16 unit>
//   [Sel Comment]
//   String1=<first comment line as WStringToHex>  String2=... one key a line (CR LF apart)
//   [<feature keyword>]                           one section a setting, in keyword order
//   Keyword=<the value as the store holds it>
//
// The file is UTF-16LE with its byte-order mark, so that every character of every value comes
// back; files of the ANSI code page are read as well. A file that fits this printer (CheckHeader:
// the same driver name, compared whole, and the same customisation identity, or none on both
// sides) is read whole or not at all: its lists are read into buffers that grow until they hold
// them, and a file that cannot be read whole, or whose "Sel Name" is missing, empty or no
// hexadecimal name, is refused. Only sections named by features of the favourites feature list
// become settings (so neither a secret nor the store's own "Order" and "Comment"); the others are
// left out and named (GetLeftOutSections). An empty section, or one without a line with "=",
// names no value and is skipped.
//
// Write replaces the target whole or not at all: the text goes to a new file beside it, which is
// renamed over the target only when every write succeeded, and removed otherwise. A value the
// file cannot carry unchanged (a CR or LF, which the profile functions refuse, or a blank at its
// start or end, which they drop) fails the write before anything is written; its feature is
// named by GetUnwritableFeatures.
//
// Made on the caller's stack for one read or one write; the path and the data manager are the
// caller's and outlive it. One UI thread.

#include "ui/controls/commands/CUICmd_Default.h"
#include "ui/favorites/command/CFavoriteFromReg.h"

#include "platform/types.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Zqpf {

class IDataMgr;
struct CFavoriteEntry;

// The lines of a section as (key, value) pairs, the key in UTF-8.
using CProfilePairs = std::vector<std::pair<std::string, std::u16string>>;

// Splits a section's list of lines (NUL-terminated lines ended by an empty one, as
// GetPrivateProfileSectionW gives it; the end of `lines` ends it too) at each line's first "=";
// a line without "=" ends the parsing.
void ParseProfileSection(std::u16string_view lines, CProfilePairs& out);

class CFavoriteINIFileInfo
{
public:
    // The store's limit of a name, used when "FavoriteNameEdit" gives none or a larger one.
    static constexpr unsigned kDefaultNameLimit = 63;

    CFavoriteINIFileInfo(const std::u16string* path, IDataMgr* data);
    virtual ~CFavoriteINIFileInfo();
    CFavoriteINIFileInfo(const CFavoriteINIFileInfo&) = delete;
    CFavoriteINIFileInfo& operator=(const CFavoriteINIFileInfo&) = delete;

    // Writes the entry's name, comment and settings, replacing the file (see above).
    virtual bool Write(const CFavoriteEntry& entry);
    // The comment's lines as "Sel Comment"/"String1"... of the file being written.
    virtual bool WriteComment(const std::u16string& comment);
    // The file's "Header" fits this printer and customisation.
    virtual bool CheckHeader();
    // Fills the entry's names, comment and settings; false, with the entry in an unspecified
    // state, when the file cannot be read whole or names no favourite.
    virtual bool Read(CFavoriteEntry& entry);
    // The model's customisation identity: its "*PDCTID:", else the printer's identifier; false
    // (and empty) on a model without customisation data.
    virtual bool GetCustomizeID(std::u16string& id);

    // After a failed Write: the features whose values the file cannot carry unchanged.
    const CFeatureList& GetUnwritableFeatures() const { return m_unwritable; }
    // After Read: the sections that are no settings of a favourite of this printer.
    const std::vector<std::u16string>& GetLeftOutSections() const { return m_leftOut; }

private:
    bool WriteAll(const CFavoriteEntry& entry);
    bool WriteValue(const char16_t* section, const char16_t* key, const std::u16string& value);
    // The driver name of the data manager's printer; empty when it cannot be had.
    std::u16string DriverName(WORD* driverVersion);
    // A value, read whole; false when the file or the key is missing or it cannot be read whole.
    bool ReadWhole(const char16_t* section, const char16_t* key, std::u16string& value);
    // The name limit in characters or device bytes.
    unsigned NameLimit();

    const std::u16string* m_path;
    IDataMgr* m_data;
    // The file a write goes to: the new file beside the target.
    std::u16string m_writing;
    CFeatureList m_unwritable;
    std::vector<std::u16string> m_leftOut;
};

// The favourite read from a file, for the constraint messages: its values are those of the
// entry (not owned).
class CFavoriteFromFile : public IFavoriteInterfaceForCstMsg
{
public:
    explicit CFavoriteFromFile(CFavoriteEntry* entry) : m_entry(entry) {}
    bool GetValue(const std::string& feature, std::u16string& value) override;
    void RemoveValue(const std::string& feature) override;
    ~CFavoriteFromFile() override;

private:
    CFavoriteEntry* m_entry;
};

} // namespace Zqpf
