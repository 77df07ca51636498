// Where the plug-in's part lies in a DEVMODE of each core, and the checks every DEVMODE the
// object takes must pass before its part is used or written.
#include "ui/docevent/object/CDocEventPCLKVL.h"
#include "ui/docevent/object/CDocEventPS.h"
#include "ui/docevent/renderdata/capture_job.h"
#include "ui/docevent/testhelpers/direct_object.h"
#include "ui/docevent/testhelpers/renderer_double.h"

#include "framework/settings/private_part.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using plvtest::CBytes;

// A DEVMODE of a public part, `extra` bytes of driver extra whose core size word (at `wordAt`)
// is `offset`, and a plug-in part of `partSize` bytes there with `signature`.
CBytes Devmode(WORD extra, DWORD wordAt, WORD offset, DWORD partSize, DWORD signature = Zqpf::kPrivatePartSignature)
{
    // All bytes start as zero, so a field or part that is not written below reads as 0.
    CBytes dm(sizeof(DEVMODEW) + extra, 0);
    auto* pub = reinterpret_cast<DEVMODEW*>(dm.data());
    pub->dmSize = sizeof(DEVMODEW);
    pub->dmDriverExtra = extra;
    // The word is written wherever it fits, even in an extra too short for the object to read it:
    // at 8 in 10 bytes it fits (8 + 2), but the object asks for 11.
    if (wordAt + 2 <= extra) std::memcpy(dm.data() + sizeof(DEVMODEW) + wordAt, &offset, 2);
    // The part's header is its size and its signature, 4 bytes each. With offset 200 in 48 bytes
    // of extra it is left out, and only the size word points there.
    if (size_t(offset) + 8 <= extra) {
        std::memcpy(dm.data() + sizeof(DEVMODEW) + offset, &partSize, 4);
        std::memcpy(dm.data() + sizeof(DEVMODEW) + offset + 4, &signature, 4);
    }
    return dm;
}

// Each row goes through two steps that are checked apart: reading the core's size word, then
// copying the DEVMODE and looking for the part at that offset. A word can be read correctly and
// the part still be refused.
TEST(CDocEventCoreKindsTest, FindsThePartWhereTheCoresSizeWordPutsIt)
{
    struct CRow
    {
        const char* name;
        bool postScript;
        CBytes devmode;
        DWORD size; // bytes the DEVMODE came with (0: all of it)
        WORD offset;
        bool found;
        // DWORD(-1) marks a DEVMODE that must be refused, with nothing copied.
        DWORD copied; // 0: all of it
    };
    // With 48 bytes of extra and the part at 16, a part size of 32 ends exactly at the end and is
    // found, while 33 would end at 49 and is not. Offset 0 is a place like the others: the row
    // with 116 bytes finds its part at the very start of the extra.
    const CRow rows[] = {
        {"Unidrv, 10 bytes of extra: no size word", false, Devmode(10, 8, 0, 8), 0, 0, false, 0},
        {"Unidrv, 11 bytes: the word at dmSize + 8", false, Devmode(11, 8, 11, 0), 0, 11, false, 0},
        {"Unidrv, the part after a core part", false, Devmode(16 + 32, 8, 16, 32), 0, 16, true, 0},
        {"PostScript, 116 bytes: no size word", true, Devmode(116, 114, 0, 32), 0, 0, true, 0},
        {"PostScript, 117 bytes: the word at dmSize + 114", true, Devmode(117 + 40, 114, 117, 40), 0, 117, true, 0},
        {"another signature", false, Devmode(48, 8, 16, 32, 0x12345678), 0, 16, false, 0},
        {"an offset beyond the driver extra", false, Devmode(48, 8, 200, 32), 0, 200, false, 0},
        {"a part size beyond the driver extra", false, Devmode(48, 8, 16, 33), 0, 16, false, 0},
        {"a part size below its header", false, Devmode(48, 8, 16, 8), 0, 16, false, 0},
        {"a DEVMODE longer than the bytes it came with", false, Devmode(48, 8, 16, 32), 240, 16, false, DWORD(-1)},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<Zqpf::CDocEvent> object;
        if (row.postScript)
            object = std::make_unique<Zqpf::CDocEventPS>(nullptr);
        else
            object = std::make_unique<Zqpf::CDocEventPCLKVL>(nullptr);
        EXPECT_EQ(object->GetDevmodeQueryCode(), row.postScript ? 4 : 3);
        const DWORD size = row.size ? row.size : DWORD(row.devmode.size());
        // Gets the full length even in the row that passes only 240 bytes to SetDevmode, so the
        // word is still read as 16 there.
        EXPECT_EQ(object->GetPrivatePartOffset(row.devmode.data(), DWORD(row.devmode.size())), row.offset);
        const DWORD copied = object->SetDevmode(row.devmode.data(), size, 0);
        if (row.copied == DWORD(-1)) {
            EXPECT_EQ(copied, 0u);
            EXPECT_TRUE(object->DevmodeCopy().empty());
            continue;
        }
        // A DEVMODE without a usable part is still copied whole; only the part pointer stays null.
        EXPECT_EQ(copied, row.devmode.size());
        EXPECT_EQ(object->PrivatePart() != nullptr, row.found);
        if (row.found) {
            // The pointer must lie in the object's own copy, not in the caller's bytes, so the
            // distance is taken from the start of that copy.
            EXPECT_EQ(object->PrivatePart() - object->DevmodeCopy().data(),
                      ptrdiff_t(sizeof(DEVMODEW) + row.offset));
        }
    }
}

// Mode 1 keeps a known part's driver extra when the new DEVMODE's is as long; with no part known
// the part is not looked for.
TEST(CDocEventCoreKindsTest, KeepsTheKnownPartInModeOne)
{
    // One object serves all four calls, and each call builds on the part the call before it left
    // known or unknown, so their order matters.
    Zqpf::CDocEventPCLKVL object(nullptr);
    CBytes first = Devmode(48, 8, 16, 32);
    // Byte 20 of the part lies behind its 8-byte header and within its 32 bytes, so it can tell
    // two DEVMODEs apart without spoiling the checks.
    first[sizeof(DEVMODEW) + 16 + 20] = 0x5A;
    ASSERT_EQ(object.SetDevmode(first.data(), DWORD(first.size()), 1), first.size());
    EXPECT_EQ(object.PrivatePart(), nullptr) << "mode 1 without a known part does not look for one";
    ASSERT_EQ(object.SetDevmode(first.data(), DWORD(first.size()), 0), first.size());
    ASSERT_NE(object.PrivatePart(), nullptr);
    CBytes renderers = Devmode(48, 8, 16, 32);
    renderers[sizeof(DEVMODEW) + 16 + 20] = 0x11;
    // Both driver extras are 48 bytes long, so the part with 0x5A must outlast the new one with
    // 0x11.
    ASSERT_EQ(object.SetDevmode(renderers.data(), DWORD(renderers.size()), 1), renderers.size());
    ASSERT_NE(object.PrivatePart(), nullptr);
    EXPECT_EQ(object.PrivatePart()[20], 0x5A) << "the known driver extra stays";
    // 64 bytes of extra against the known 48: the new extra replaces the old one, and its byte 20
    // is 0 as the builder left it.
    CBytes longer = Devmode(64, 8, 16, 32);
    ASSERT_EQ(object.SetDevmode(longer.data(), DWORD(longer.size()), 1), longer.size());
    ASSERT_NE(object.PrivatePart(), nullptr);
    EXPECT_EQ(object.PrivatePart()[20], 0) << "a driver extra of another size is taken as it is";
}

// The capture job's mark goes only into a part that passes the checks.
TEST(CDocEventCoreKindsTest, MarksOnlyAPartItFound)
{
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    const CBytes good(reinterpret_cast<const BYTE*>(sample.Devmode()),
                      reinterpret_cast<const BYTE*>(sample.Devmode()) + sample.Size());
    struct CRow
    {
        const char* name;
        INT kind;
        std::function<void(CBytes&)> change;
        HRESULT result;
    };
    // The changes count on the sample's part starting at 16 in the driver extra, with its size at
    // 16 to 19 and its signature from 20. Setting byte 19, the top one of the size, to 0x7F makes
    // the size larger than a 16-bit driver extra can be.
    const CRow rows[] = {
        {"the sample's DEVMODE", 3, [](CBytes&) {}, S_OK},
        {"the PostScript kind with 116 bytes of extra", 1,
         [](CBytes& dm) { reinterpret_cast<DEVMODEW*>(dm.data())->dmDriverExtra = 116; }, E_FAIL},
        {"another signature", 3, [](CBytes& dm) { dm[sizeof(DEVMODEW) + 16 + 4] ^= 0xFF; }, E_FAIL},
        {"a part larger than the driver extra", 3, [](CBytes& dm) { dm[sizeof(DEVMODEW) + 16 + 3] = 0x7F; }, E_FAIL},
        {"a driver extra beyond the bytes", 3,
         [](CBytes& dm) { reinterpret_cast<DEVMODEW*>(dm.data())->dmDriverExtra += 8; }, E_FAIL},
        {"an unknown kind", 5, [](CBytes&) {}, E_FAIL},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        CBytes dm = good;
        row.change(dm);
        // Taken after the row's change, so the comparison below shows only what the call itself
        // wrote.
        const CBytes before = dm;
        EXPECT_EQ(Zqpf::MarkDevmodeAsCreatedJob(sample.Printer(), dm, row.kind), row.result);
        if (row.result == S_OK)
            EXPECT_EQ(plvtest::CRendererDouble::CreatedJobType(sample.Printer(), dm), 1);
        else
            EXPECT_EQ(dm, before) << "a refused DEVMODE was written";
    }
}

} // namespace
