#pragma once
// Table-driven runs of single job-header items for the tests: each row names an item, the
// options of a model made of tables, the job kind and the PDL kind, and the exact text the item
// must write. Every text written must also pass the PJL grammar check.

#include "framework/jobheader/CJobInfo.h"
#include "framework/jobheader/CPjlCommand.h"
#include "framework/jobheader/testhelpers/pjl_grammar.h"
#include "framework/jobheader/testhelpers/table_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace plvtest {

using ItemOptions = std::map<std::string, std::string>;
using ItemRunner = std::function<std::string(Zqpf::IDeviceModelMgr*, Zqpf::CJobInfo*, INT)>;

template <typename Item> ItemRunner RunItem()
{
    return [](Zqpf::IDeviceModelMgr* model, Zqpf::CJobInfo* info, INT kind) {
        Item item(model, info);
        return kind == Zqpf::kPdlPostScript ? item.RunPostScript() : item.Run(kind);
    };
}

struct ItemRow
{
    const char* name;
    ItemRunner run;
    ItemOptions options;
    std::string expected;          // with the line ends of the PDL kind
    INT kind = Zqpf::kPdlPcl;      // PDL kind
    const char* jobType = nullptr; // job-information JobType; null: unset (a normal print job)
};

// The line end of a PDL kind.
inline std::string LineEndOf(INT kind)
{
    return kind == Zqpf::kPdlPostScript ? "\r\n" : "\n";
}

// The expected lines: a PJL variable, a JOBATTR line, a fixed line.
inline std::string SetLine(const std::string& name, const std::string& value, const std::string& end = "\n")
{
    return "@PJL SET " + name + "=" + value + end;
}
inline std::string AttrLine(const std::string& code, const std::string& value, const std::string& end = "\n")
{
    return "@PJL SET JOBATTR=\"@" + code + "=" + value + "\"" + end;
}

// Runs each row on a fresh model and record; `prepare` may add to the model.
inline void RunItemRows(const std::vector<ItemRow>& rows,
                        const std::function<void(CTableModel&)>& prepare = nullptr)
{
    for (const ItemRow& row : rows) {
        SCOPED_TRACE(row.name);
        CTableModel model;
        model.options = row.options;
        if (prepare) prepare(model);
        Zqpf::CJobInfo info;
        if (row.jobType) {
            ASSERT_TRUE(info.SetItemString(Zqpf::CJobInfo::JobType, row.jobType));
        }
        const std::string written = row.run(&model, &info, row.kind);
        EXPECT_EQ(written, row.expected);
        EXPECT_TRUE(IsPjlText(written, LineEndOf(row.kind), model.IsPjlUtf8()));
    }
}

} // namespace plvtest
