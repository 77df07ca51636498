#pragma once
// Plays the core driver and the graphics engine around the renderer for one device context of
// the sample printer, as the host does: the plug-in PDEV over a settings-interface manager,
// EnablePDEV, a spooler job whose bytes go to a file, and the document and page hooks.

#include "render/engine/XLPDEV.h"
#include "render/shell/plugin/COemPDEVUni.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include "platform/ddi.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plvrendertest {

// One device context: its plug-in PDEV, the core's device object and a surface.
class CDeviceContext
{
public:
    // Enables the context over `manager` (borrowed) on `printer`.
    CDeviceContext(Zqpf::CDeviceModelMgr* manager, HANDLE printer);
    ~CDeviceContext();
    CDeviceContext(const CDeviceContext&) = delete;
    CDeviceContext& operator=(const CDeviceContext&) = delete;

    XLPDEV* Context() const { return m_plugin.m_pXLPDEV; }
    SURFOBJ* Surface() { return &m_surface; }
    COemPDEVUni* Plugin() { return &m_plugin; }
    const GDIINFO& Gdi() const { return m_gdi; }
    const DEVINFO& Dev() const { return m_dev; }
    // Disables it now (the destructor does otherwise).
    void Disable();

private:
    COemPDEVUni m_plugin;
    DEVOBJ m_device{};
    SURFOBJ m_surface{};
    GDIINFO m_gdi{};
    DEVINFO m_dev{};
    bool m_enabled = false;
};

// A spooler job on the sample printer whose bytes go to a file of the test's own.
class CSpoolJob
{
public:
    explicit CSpoolJob(HANDLE printer, const std::string& name);
    ~CSpoolJob();
    DWORD Id() const { return m_id; }
    // Ends the spooler's document and answers the file's bytes.
    std::vector<BYTE> Finish();
    const std::string& Path() const { return m_path; }

private:
    HANDLE m_printer;
    DWORD m_id = 0;
    std::string m_path;
    bool m_finished = false;
};

// A job of one page a drawing function, each drawn through the page hooks of a fresh device
// context over `manager` on `printer`; `prepare`, when given, sees the context before the
// document starts. The job's bytes, its file and the printable area's offset on the paper.
struct CPrintedJob
{
    std::vector<BYTE> bytes;
    std::string path;
    POINTL offset{};
};
CPrintedJob PrintPages(Zqpf::CDeviceModelMgr* manager, HANDLE printer, const std::string& name,
                       const std::vector<std::function<void(SURFOBJ*, XLPDEV*)>>& pages,
                       const std::function<void(XLPDEV*)>& prepare = {});

// The path of a new file in the test's temporary folder.
std::string TestOutputPath(const std::string& name);

} // namespace plvrendertest
