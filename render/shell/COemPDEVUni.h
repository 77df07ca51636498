#pragma once
// COemPDEVUni: the rendering plug-in's per-PDEV object, as far as the renderer reaches it.
//
// The core driver keeps one plug-in PDEV per device context. The renderer reads from it the
// settings-interface device model manager of the device context (through which the Oem...
// bridges and the parameter engine read settings) and its own renderer context. The shell's
// EnablePDEV makes it: it builds and fills the manager, then creates the renderer context and
// keeps it here; the host and the tests make it the same way. It owns neither.

#include "platform/types.h"

struct XLPDEV;

namespace Zqpf {
class CDeviceModelMgr;
}

class COemPDEVUni
{
public:
    COemPDEVUni() = default;
    COemPDEVUni(const COemPDEVUni&) = delete;
    COemPDEVUni& operator=(const COemPDEVUni&) = delete;

    // The settings model of the device context, the settings-interface kind of manager
    // (CDeviceModelMgrDdm) that serves settings by identifier; null when there is none (the
    // renderer then answers from its built-in defaults). A manager of the plain kind serves no
    // identifier, so the renderer answers from its defaults too.
    Zqpf::CDeviceModelMgr* m_pDeviceModel = nullptr;
    // The renderer context that EnablePDEV made for this PDEV; null before and after.
    XLPDEV* m_pXLPDEV = nullptr;
    // The printer's spooler handle (not owned).
    HANDLE m_hPrinter = nullptr;
};
