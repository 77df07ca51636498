#pragma once
// The XML job ticket that stands in front of the PJL job header of a job with special pages
// (covers, inserted sheets, page exceptions), so that the device learns each special page's
// paper before the job's pages arrive.
//
// The ticket is made from two sources: the packed special-page list of "SpecialPagesSummary"
// and the device description, whose options carry the codes the list uses ("*Value:") and the
// ticket's texts ("*QULBSyntax:", "*QULBValue:"). It is written whole or not at all: a cover
// whose cover printing code has no ticket text, an entry of an unknown type or an entry that was
// not handled drops the ticket, and the job header then goes out without it.
//
// The description's texts are outside input to an XML document: element texts and attribute
// values are escaped ("&amp;", "&lt;", "&gt;", "&quot;"), and a text that is not UTF-8 made of
// characters XML allows leaves its element out, so that the declared encoding stays true and no
// text adds markup of its own.
//
// Layout: every start and end tag of a container and every leaf begins a line ("\r\n" and one
// tab per level below the root); nothing precedes the declaration and nothing follows the root's
// end tag.

#include "framework/ddm/special_page_records.h"
#include "framework/jobheader/CJclMakerBase.h"

#include "platform/types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
class CJobInfo;
class IDeviceModelMgr;
}

// A ticket text pair of an option: its syntax and its value.
struct QULBAttribute
{
    std::string syntax;
    std::string value;
};

// Code -> ticket texts, from the options of a feature p that carry "*QULBSyntax:" and
// "*QULBValue:", coded by the "*Value:" of the same-named option of a feature q.
class QULBAttributeTable
{
public:
    explicit QULBAttributeTable(Zqpf::IDeviceModelMgr* model) : m_model(model) {}
    // Fills the table anew; an option that lacks one of the three attributes is skipped, and a
    // later option with the same code replaces an earlier one.
    void Load(const char* listed, const char* coded);
    const QULBAttribute* Find(WORD code) const;

private:
    Zqpf::IDeviceModelMgr* m_model;
    std::map<WORD, QULBAttribute> m_entries;
};

// Code -> option keyword of a feature, by the options' "*Value:".
class QULBKeywordTable
{
public:
    explicit QULBKeywordTable(Zqpf::IDeviceModelMgr* model) : m_model(model) {}
    void Load(const char* feature);
    const std::string* Find(WORD code) const;

private:
    Zqpf::IDeviceModelMgr* m_model;
    std::map<WORD, std::string> m_entries;
};

// The "*Value:" text read as a signed decimal (leading blanks and a sign allowed, reading stops
// at the first other character, no digits give 0), kept in 16 bits.
WORD QULBCodeOf(const std::string& text);

// The writer of one ticket over the special-page entries and the seven tables.
class CQULBWriter
{
public:
    explicit CQULBWriter(Zqpf::IDeviceModelMgr* model);

    // Decodes the packed list of `size` bytes; a list of 4 bytes or less holds no entries and
    // succeeds only when it is empty. `fold` drops a back cover that follows a written entry.
    bool LoadRecords(const BYTE* list, size_t size, bool fold);
    // Fills the seven tables from the description; a table that cannot be filled stays empty.
    void LoadTables();
    // The number of entries the list held.
    int EntryCount() const { return m_count; }
    // Writes the whole ticket into `out` (appending); false when the ticket cannot be written,
    // with `out` then holding a part of it (the caller writes into a scratch text).
    bool Write(std::string& out);

private:
    bool WriteGroups(std::string& out);
    bool WriteEntry(std::string& out, const Zqpf::SpecialPageRecord& entry, int depth);
    void WriteMediaCol(std::string& out, const Zqpf::SpecialPageRecord& entry, int depth);
    void WriteMediaSize(std::string& out, const Zqpf::SpecialPageRecord& entry, int depth);
    bool Is(const QULBKeywordTable& table, WORD code, const char* keyword) const;

    Zqpf::IDeviceModelMgr* m_model;
    Zqpf::SpecialPageRecordList m_records;
    int m_count = 0;
    QULBAttributeTable m_mediaType, m_mediaColor, m_sides, m_coverType;
    QULBKeywordTable m_paperSize, m_inserter, m_insertPosition;
    bool m_fold = false;
};

// One ticket's document: the writer and the text, written at most once.
class CQULBDocument
{
public:
    explicit CQULBDocument(Zqpf::IDeviceModelMgr* model) : m_model(model), m_writer(model) {}

    // Builds the ticket of the packed list and appends it to `text`; true when it was appended.
    bool Make(std::string& text, size_t size, const BYTE* list);
    // The ticket into `text`, whole or not at all; an empty list writes nothing and succeeds.
    bool WriteText(std::string& text);

private:
    Zqpf::IDeviceModelMgr* m_model;
    bool m_built = false;
    CQULBWriter m_writer;
    std::string m_text;
};

// The ticket maker of the job-header bridge: enabled only when "pfsst_QULB_SpecialPages" reads
// exactly "ON"; its header is the ticket, or nothing.
class CQULBMaker : public Zqpf::CJclMakerBase
{
public:
    CQULBMaker(Zqpf::IDeviceModelMgr* model, Zqpf::CJobInfo* jobInfo) : m_model(model), m_jobInfo(jobInfo) {}

    bool IsEnabled() const;
    // Appends the ticket of the current special pages to `text`, or nothing; always true.
    bool Build(std::string& text);
    bool MakeHeader(std::string& text) override { return Build(text); }

private:
    Zqpf::IDeviceModelMgr* m_model;
    // The job's record; the ticket does not read it.
    [[maybe_unused]] Zqpf::CJobInfo* m_jobInfo;
    std::unique_ptr<CQULBDocument> m_document;
};
