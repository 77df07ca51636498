// The spooled job's reader: a job as the spooling core writes it reads back step by step, and a
// spool file that is not whole or not one of this host's is refused with its reason.
#include "host/spooled_job.h"

#include "platform/devmode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// The helpers below build the bytes by hand, without the spooling core, so the tests hold the
// reader to the layout itself.
void Add32(Bytes& b, DWORD v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// The size is taken from the data, so a record built here agrees with itself; one that is cut
// short has to be trimmed afterwards.
Bytes Record(DWORD kind, const Bytes& data)
{
    Bytes b;
    Add32(b, kind);
    Add32(b, static_cast<DWORD>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes Text(const std::u16string& text)
{
    Bytes b;
    Add32(b, static_cast<DWORD>(text.size()));
    for (char16_t c : text) {
        b.push_back(static_cast<BYTE>(c));
        b.push_back(static_cast<BYTE>(c >> 8));
    }
    return b;
}

Bytes Devmode(WORD extra)
{
    // The driver's extra bytes are filled with a non-zero pattern, so a reader that lost or zeroed
    // them would fail the comparison. The stated sizes add up to the full length, as the reader
    // demands.
    Bytes b(sizeof(DEVMODEW) + extra, 0x5A);
    DEVMODEW dm{};
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmDriverExtra = extra;
    std::memcpy(b.data(), &dm, sizeof dm);
    return b;
}

// The DEVMODE is passed in as bytes, so that a damaged one can be wrapped in a sound record.
Bytes Document(const Bytes& devmode)
{
    Bytes d = Text(u"page.emf");
    const Bytes output = Text(u"C:\\out\\job.prn");
    d.insert(d.end(), output.begin(), output.end());
    d.insert(d.end(), devmode.begin(), devmode.end());
    return Record(1, d);
}

Bytes Job(const std::vector<Bytes>& records)
{
    Bytes b{'P', 'L', 'V', 'S', 'P', 'O', 'O', 'L'};
    // With no records the result is the 12-byte header alone.
    Add32(b, 1);
    for (const Bytes& r : records) b.insert(b.end(), r.begin(), r.end());
    return b;
}

Bytes Escape(INT32 code, INT32 outSize, const Bytes& input)
{
    Bytes d;
    Add32(d, static_cast<DWORD>(code));
    // A negative size keeps its bits: -1 is stored as 0xFFFFFFFF and reads back as -1.
    Add32(d, static_cast<DWORD>(outSize));
    d.insert(d.end(), input.begin(), input.end());
    return Record(3, d);
}

Bytes PageEnd(DWORD kind, const Bytes& file)
{
    Bytes d;
    // The kind is written unchecked, which lets a test send one that the reader refuses.
    Add32(d, kind);
    d.insert(d.end(), file.begin(), file.end());
    return Record(4, d);
}

TEST(SpooledJobTest, ReadsTheDocumentAndItsStepsInOrder)
{
    const Bytes devmode = Devmode(12);
    // One escape stands before the first page and one inside it, so the test shows that escapes
    // keep their place among the pages.
    const Bytes job =
        Job({Document(devmode), Escape(0x564B426D, 8, {2, 0, 0, 0, 0, 0, 0, 0}), Record(2, {}),
             Escape(4115, 0, {1, 2, 3}), PageEnd(0, {'E', 'M', 'F'}), Record(2, {}), PageEnd(1, {})});
    plvhost::CSpooledDocument document;
    std::string error;
    ASSERT_TRUE(plvhost::ParseSpooledJob(job, &document, &error)) << error;
    EXPECT_EQ(document.name, u"page.emf");
    EXPECT_EQ(document.output, u"C:\\out\\job.prn");
    EXPECT_EQ(document.devmode, devmode);
    using EKind = plvhost::CSpooledStep::EKind;
    // Seven records give six steps, because the document record fills the document's own fields. A
    // wrong count stops the test here, before the steps are indexed.
    ASSERT_EQ(document.steps.size(), 6u);
    EXPECT_EQ(document.steps[0].kind, EKind::Escape);
    EXPECT_EQ(document.steps[0].escape, 0x564B426D);
    EXPECT_EQ(document.steps[0].outputSize, 8);
    EXPECT_EQ(document.steps[1].kind, EKind::StartPage);
    EXPECT_EQ(document.steps[2].data, (Bytes{1, 2, 3}));
    EXPECT_EQ(document.steps[3].kind, EKind::EndPage);
    EXPECT_EQ(document.steps[3].pageKind, 0u);
    EXPECT_EQ(document.steps[3].data, (Bytes{'E', 'M', 'F'}));
    EXPECT_EQ(document.steps[5].pageKind, 1u);
    // The second page's record holds its kind and no file, and must still be read as a page.
    EXPECT_TRUE(document.steps[5].data.empty());
}

TEST(SpooledJobTest, RefusesWhatIsNotAWholeSpooledJob)
{
    const Bytes good = Document(Devmode(4));
    Bytes truncated = Job({good, PageEnd(0, {1, 2, 3, 4})});
    // The last record states 8 bytes, 4 for the kind and 4 of file, but only 6 remain.
    truncated.resize(truncated.size() - 2);
    Bytes shortDevmode = Devmode(4);
    // The record's size still fits its data, but the DEVMODE states 4 extra bytes and has 3, so
    // the refusal comes from the DEVMODE check.
    shortDevmode.pop_back();
    Bytes otherVersion = Job({good});
    // Byte 8 is the low byte of the version, just after the signature.
    otherVersion[8] = 2;
    struct CCase
    {
        const char* name;
        Bytes job;
        const char* reason;
    };
    // Each job is sound up to the point its name describes, so the intended check is the one that
    // refuses it. The name past its record, for example, claims 9 units where the record has room
    // for one.
    const CCase cases[] = {
        {"nothing", {}, "no document this host spooled"},
        {"another version", otherVersion, "no document this host spooled"},
        {"no document", Job({}), "holds no document"},
        {"a page before the document", Job({Record(2, {}), good}), "does not start with its document"},
        {"two documents", Job({good, good}), "a second document"},
        {"a record past the end", truncated, "runs past its end"},
        {"a head cut short", Job({good, Bytes{2, 0, 0}}), "inside a record's head"},
        {"a name past its record", Job({Record(1, {9, 0, 0, 0, 'a', 0})}), "does not hold its names"},
        {"a DEVMODE not whole", Job({Document(shortDevmode)}), "DEVMODE of the spooled job is not whole"},
        {"an escape without its head", Job({good, Record(3, {1, 2, 3, 4})}), "shorter than its head"},
        {"an escape asking too much", Job({good, Escape(1, -1, {})}), "cannot have"},
        {"a page of no kind", Job({good, PageEnd(2, {})}), "no kind it knows"},
        {"a record of no kind", Job({good, Record(9, {})}), "a kind it does not know"},
    };
    for (const CCase& c : cases) {
        // Adds the case's name to a failure message, since all cases share the same checks.
        SCOPED_TRACE(c.name);
        plvhost::CSpooledDocument document;
        std::string error;
        EXPECT_FALSE(plvhost::ParseSpooledJob(c.job, &document, &error));
        // The reason is compared too, as a part of the message, so a job refused by the wrong
        // check fails the test.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

} // namespace
