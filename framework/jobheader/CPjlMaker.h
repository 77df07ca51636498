#pragma once
// CPjlMaker: the PJL job header of one job and its trailer.
//
// The header is the items of the job header (CPjlCommand and its families) in a fixed order,
// which differs by the job's PDL kind: a PostScript job runs 34 items, a PCL XL job 75 and a KVL
// job 78; several items stand at different places in the PostScript and in the PCL/KVL order,
// and the places are part of the header's format. The header begins with the universal exit
// language and ends with the ENTER LANGUAGE line, so the page data follows it directly. The
// trailer is the universal exit language followed by "@PJL EOJ" and the job's line end.
//
// The maker borrows the settings model and the job-information record, which the caller does not
// change during a call; it is built for one job on one thread. Each item is constructed, run,
// appended and destroyed before the next.

#include "framework/jobheader/CJclMakerBase.h"
#include "framework/jobheader/CPjlCommand.h"

#include "platform/types.h"

#include <functional>
#include <string>
#include <vector>

namespace Zqpf {

class CJobInfo;
class IDeviceModelMgr;

class CPjlMaker : public CJclMakerBase
{
public:
    // `sheetCount` is the rendering side's booklet sheet count (borrowed; null in the
    // user-interface plug-in). Runs SetPdlKind.
    CPjlMaker(IDeviceModelMgr* model, CJobInfo* jobInfo, const INT* sheetCount = nullptr);

    // The PDL kind from "PDLKind": "PS" PostScript, "PCL" PCL XL, "KVL" KVL. Another value or an
    // unreadable feature leaves the kind as it was: PCL XL after construction, the page
    // description language of this printer family.
    void SetPdlKind();
    INT GetPdlKind() const { return m_pdlKind; }

    // Append the header or the trailer; always true.
    bool MakeHeader(std::string& text) override;
    bool MakeTrailer(std::string& text) override;

    // The lines the items of the last MakeHeader or MakeTrailer left out because a value was
    // not safe in a PJL line, in the order the items ran.
    const std::vector<CPjlCommand::CLeftOutLine>& GetLeftOutLines() const { return m_leftOut; }

    // Test seam: called with each item after it ran and with what it wrote.
    using ItemObserver = std::function<void(const CPjlCommand& item, const std::string& written)>;
    void SetItemObserverForTest(ItemObserver observer) { m_observer = std::move(observer); }

private:
    // Constructs, runs (the PostScript form for a PostScript job), appends and destroys one item.
    template <typename Item> void Run(std::string& text);
    // The same, handing the item the booklet sheet count.
    template <typename Item> void RunWithSheetCount(std::string& text);

    IDeviceModelMgr* m_model;
    CJobInfo* m_jobInfo;
    INT m_pdlKind = kPdlPcl;
    const INT* m_sheetCount;
    ItemObserver m_observer;
    std::vector<CPjlCommand::CLeftOutLine> m_leftOut;
};

} // namespace Zqpf
