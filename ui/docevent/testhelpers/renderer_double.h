#pragma once
// Test support: the sample printer's device contexts with this layer's document events and a
// print core that answers the tag escapes as the rendering plug-in of a DC does, recording
// what it was sent.
//
// The double keeps, per DC, its DEVMODE (the image of queries 3 and 4), the job state (1 after
// PESC_START_JOB; the DC's StartDoc makes it 2, or 3 when the announced job is not there), the
// render data blocks it received, and the capture file it was told to open: a DC whose DEVMODE
// says "DocEventCreateJobType" 1 writes the next block into that file in the temporary folder.
// A spooled double plays the spooled road: its StartDoc does not start the renderer, so an
// announced job stays unstarted.

#include "ui/docevent/entry/document_event.h"
#include "ui/docevent/object/private_escapes.h"

#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/ddm/testhelpers/ddm_packets.h"
#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/system_probes.h"
#include "framework/model/devmode/CDMLiteAccess.h"
#include "framework/settings/private_part.h"

#include "platform/compstui.h"
#include "platform/fileapi.h"
#include "platform/gdi/print_core.h"
#include "platform/handles.h"
#include "platform/printer_dc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace plvtest {

using CBytes = std::vector<BYTE>;

inline INT32 Int32At(const CBytes& b, size_t at)
{
    INT32 v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// One escape the double was sent.
struct CSentEscape
{
    HDC dc;
    int code;
    CBytes input;
    int outSize;
};

class CRendererDouble : public IPlvPrintCore
{
public:
    struct CDc
    {
        CBytes devmode;
        HANDLE printer = nullptr;
        int state = 0;
        bool created = false; // its DEVMODE says the job was made by the document events
        std::vector<CBytes> blocks;
        std::u16string captureName;
        CBytes settings;      // what query 5 answers
        DWORD jobId = 0;
    };

    bool spooled = false;
    // Called in StartDoc, after the job exists and before STARTDOCPOST.
    std::function<void(HDC, DWORD jobId)> onStartDoc;
    // Answer of the escapes it does not know (the renderer's numbered ones).
    int otherAnswer = 0;
    // Called with each escape's code before it is answered, outside the double's lock.
    std::function<void(int code)> onEscape;
    // When set, answers the escapes the double does not know (the renderer's numbered ones)
    // in place of otherAnswer, outside the double's lock: (DC, code, input, output size, output).
    std::function<int(HDC, int, const CBytes&, int, void*)> answerOther;
    // What the DCs drew, with the escapes between: each drawing and each escape in order.
    struct CEvent
    {
        int escape = 0; // 0 for a drawing
        CBytes input;
        CPlvDrawing drawing;
    };

    bool CreateDc(HDC dc, const CPlvPrinterDcInfo& info, GDIINFO* gdi) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        CDc& d = m_dcs[dc];
        const BYTE* bytes = reinterpret_cast<const BYTE*>(info.devmode);
        if (bytes) d.devmode.assign(bytes, bytes + info.devmode->dmSize + info.devmode->dmDriverExtra);
        d.printer = info.printer;
        d.created = CreatedJobType(info.printer, d.devmode) == 1;
        *gdi = GDIINFO{};
        gdi->ulLogPixelsX = gdi->ulLogPixelsY = 600;
        return true;
    }
    bool ResetDc(HDC dc, const DEVMODEW* devmode, GDIINFO*) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
        m_dcs[dc].devmode.assign(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
        return true;
    }
    bool StartDoc(HDC dc, const CPlvDocument& document) override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            CDc& d = m_dcs[dc];
            d.jobId = document.jobId;
            if (!spooled || d.created) d.state = d.state == 1 ? 2 : 3;
        }
        if (onStartDoc) onStartDoc(dc, document.jobId);
        return true;
    }
    bool StartPage(HDC) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_startedPages;
        return true;
    }
    bool EndPage(HDC) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_endedPages;
        return true;
    }
    bool EndDoc(HDC, bool) override { return true; }
    bool Draw(HDC, const CPlvDrawing& drawing) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.push_back(CEvent{0, {}, drawing});
        return true;
    }
    void DeleteDc(HDC) override {}

    int Escape(HDC dc, int escape, int inSize, const void* in, int outSize, void* out) override
    {
        if (onEscape) onEscape(escape);
        const BYTE* input = static_cast<const BYTE*>(in);
        const CBytes given(input, input + (input ? inSize : 0));
        if (answerOther && !IsTagEscape(escape)) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_sent.push_back({dc, escape, given, outSize});
                m_events.push_back(CEvent{escape, given, {}});
            }
            return answerOther(dc, escape, given, outSize, out);
        }
        std::lock_guard<std::mutex> lock(m_lock);
        m_sent.push_back({dc, escape, given, outSize});
        CDc& d = m_dcs[dc];
        const CBytes& bytes = m_sent.back().input;
        switch (escape) {
        case Zqpf::PESC_START_JOB:
            if (bytes.size() < 8 || Int32At(bytes, 0) != 1) return -1;
            d.state = 1;
            return 1;
        case Zqpf::PESC_QUERY_JOB:
            return Query(d, bytes, outSize, static_cast<BYTE*>(out));
        case Zqpf::PESC_OPEN_CAPTURE:
            if (d.created && bytes.size() >= 2)
                d.captureName.assign(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2 - 1);
            return 1;
        case Zqpf::PESC_SEND_DATA:
            if (d.created && !d.captureName.empty()) return WriteCapture(d, bytes) ? 1 : -1;
            d.blocks.push_back(bytes);
            return 1;
        default:
            return otherAnswer;
        }
    }

    std::vector<CEvent> Events()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events;
    }
    void ClearEvents()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.clear();
        m_sent.clear();
        m_startedPages = m_endedPages = 0;
    }
    int StartedPages()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_startedPages;
    }
    int EndedPages()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_endedPages;
    }
    static bool IsTagEscape(int code)
    {
        return code == Zqpf::PESC_START_JOB || code == Zqpf::PESC_QUERY_JOB ||
               code == Zqpf::PESC_OPEN_CAPTURE || code == Zqpf::PESC_SEND_DATA ||
               code == Zqpf::PESC_SEND_CHUNK || code == Zqpf::PESC_VENDOR_DATA;
    }

    std::vector<CSentEscape> Sent()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_sent;
    }
    // The codes sent on `dc` in order (every DC when null); with `tagsOnly` the tag escapes
    // alone, without the renderer's numbered ones.
    std::vector<int> Codes(HDC dc = nullptr, bool tagsOnly = false)
    {
        std::vector<int> codes;
        for (const CSentEscape& e : Sent())
            if ((!dc || e.dc == dc) && (!tagsOnly || IsTagEscape(e.code))) codes.push_back(e.code);
        return codes;
    }
    // The tag escapes sent, in order.
    std::vector<CSentEscape> TagsSent()
    {
        std::vector<CSentEscape> tags;
        for (const CSentEscape& e : Sent())
            if (IsTagEscape(e.code)) tags.push_back(e);
        return tags;
    }
    CDc Dc(HDC dc)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_dcs[dc];
    }
    std::vector<CDc> CaptureDcs()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<CDc> out;
        for (const auto& [dc, d] : m_dcs)
            if (d.created) out.push_back(d);
        return out;
    }

    // "DocEventCreateJobType" of a DEVMODE of the sample printer (-1 when it cannot be read).
    static int CreatedJobType(HANDLE printer, CBytes devmode)
    {
        if (devmode.empty()) return -1;
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        BYTE* part = Zqpf::GetPluginPrivatePart(dm, DWORD(devmode.size()), 0);
        if (!part) return -1;
        Zqpf::CDMLiteAccess lite(printer, Zqpf::CDXDSingleton::GetInstance()->Get(printer), dm, part, nullptr);
        std::string value;
        if (!lite.Initialize(false) || lite.GetValue("DocEventCreateJobType", value) != S_OK) return -1;
        return value == "1" ? 1 : value == "0" ? 0 : -1;
    }

private:
    static int Query(CDc& d, const CBytes& in, int outSize, BYTE* out)
    {
        if (in.size() != 8) return -1;
        const auto eight = [&](INT32 value) {
            if (outSize != 8 || !out) return -1;
            std::memset(out, 0, 8);
            std::memcpy(out, &value, 4);
            return 8;
        };
        switch (Int32At(in, 0)) {
        case Zqpf::kQueryAnnouncedJob:
            return eight(d.state == 1 ? 2 : 0);
        case Zqpf::kQueryJobStarted:
            return eight(d.state == 2 || d.state == 3 ? 1 : 0);
        case Zqpf::kQueryDevmodeUnidrv:
        case Zqpf::kQueryDevmodePostScript:
            if (out && outSize >= int(d.devmode.size())) std::memcpy(out, d.devmode.data(), d.devmode.size());
            return int(d.devmode.size());
        case Zqpf::kQuerySettingsList:
            if (out && outSize >= int(d.settings.size())) std::memcpy(out, d.settings.data(), d.settings.size());
            return int(d.settings.size());
        default:
            return -1;
        }
    }
    static bool WriteCapture(CDc& d, const CBytes& block)
    {
        std::u16string folder;
        if (!Zqpf::ExpandEnvironmentFolder(folder)) return false;
        HANDLE file = CreateFileW((folder + d.captureName).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        const bool ok = WriteFile(file, block.data(), DWORD(block.size()), &written, nullptr) && written == block.size();
        CloseHandle(file);
        d.captureName.clear();
        return ok;
    }

    std::mutex m_lock;
    std::map<HDC, CDc> m_dcs;
    std::vector<CSentEscape> m_sent;
    std::vector<CEvent> m_events;
    int m_startedPages = 0;
    int m_endedPages = 0;
};

// The sample printer's DCs run this layer's document events (on the Unidrv core, with a table
// helper of the GPD's features) and the double as their print core.
class CDocEventPrinter
{
public:
    ::testing::AssertionResult Start()
    {
        if (auto stored = StoreSampleDefaultDevmode(); !stored) return stored;
        if (auto built = m_sample.Build(); !built) return built;
        Zqpf::CPrinterInfo info(m_sample.Printer(), 2);
        if (!info.Update()) return ::testing::AssertionFailure() << "the printer cannot be read";
        m_driver = info.GetInfo2()->pDriverName;
        AddSampleCore(m_helper);
        s_helper = &m_helper;
        if (!PlvSetDocumentEventEntry(m_driver.c_str(), &Entry) || !PlvSetPrintCore(m_driver.c_str(), &core))
            return ::testing::AssertionFailure() << "the platform takes no entries";
        return ::testing::AssertionSuccess();
    }
    ~CDocEventPrinter()
    {
        PlvSetDocumentEventEntry(m_driver.c_str(), nullptr);
        PlvSetPrintCore(m_driver.c_str(), nullptr);
    }

    // A DC of the sample printer; `devmode` the sample's DEVMODE (with what a test set in it)
    // when true.
    HDC NewDc(bool withSampleDevmode = true)
    {
        return CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr, withSampleDevmode ? m_sample.Devmode() : nullptr);
    }
    // Sets an option in the DEVMODE the next DCs are made with.
    void Set(const std::string& feature, const std::string& option) { m_sample.Set(feature, option); }
    CSampleDdm& Sample() { return m_sample; }
    HANDLE Printer() const { return m_sample.Printer(); }

    CRendererDouble core;

private:
    static int Entry(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out)
    {
        return Zqpf::HandleDocumentEvent(printer, dc, event, inSize, in, outSize, out, s_helper,
                                         Zqpf::kDocumentEventUnidrvCore);
    }
    static inline IPrintCoreHelper* s_helper = nullptr;
    CTableHelperUni m_helper;
    CSampleDdm m_sample;
    std::u16string m_driver;
};

} // namespace plvtest
