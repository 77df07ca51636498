// plvmon_responder: the printer's side of the status monitor's UDP text protocol, for trying the
// monitor's batches without a printer (monitor/testhelpers/udp_responder.h has the script form).
//
//   plvmon_responder --script FILE [--address A] [--port N] [--delay MS] [--for SECONDS]
//                    [--port-file FILE] [--log FILE]
//
// It answers on A (default 127.0.0.1) at port N (default 0: an ephemeral one) and prints
// "port N" on its standard output once it listens (and writes N to the port file). Every
// datagram it receives is written as a line (CR as \r, LF as \n) to the log, or to the standard
// output. It ends after --for seconds, or at an interrupt or termination signal.

#include "monitor/testhelpers/udp_responder.h"

#include "platform/sync.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::atomic<bool> g_stop{false};

extern "C" void OnSignal(int)
{
    g_stop = true;
}

int Usage()
{
    std::fprintf(stderr, "usage: plvmon_responder --script FILE [--address A] [--port N] [--delay MS] "
                         "[--for SECONDS] [--port-file FILE] [--log FILE]\n");
    return 2;
}

bool ReadFile(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string script, address = "127.0.0.1", portFile, log;
    long port = 0, delay = 0, seconds = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        if (option == "--script")
            script = value;
        else if (option == "--address")
            address = value;
        else if (option == "--port")
            port = std::strtol(value, nullptr, 10);
        else if (option == "--delay")
            delay = std::strtol(value, nullptr, 10);
        else if (option == "--for")
            seconds = std::strtol(value, nullptr, 10);
        else if (option == "--port-file")
            portFile = value;
        else if (option == "--log")
            log = value;
        else
            return Usage();
    }
    if (script.empty() || port < 0 || port > 65535 || delay < 0) return Usage();
    std::string text, error;
    if (!ReadFile(script, &text)) {
        std::fprintf(stderr, "plvmon_responder: cannot read %s\n", script.c_str());
        return 1;
    }
    CUdpResponder responder(address, static_cast<USHORT>(port));
    if (!responder.LoadScript(text, &error)) {
        std::fprintf(stderr, "plvmon_responder: %s: %s\n", script.c_str(), error.c_str());
        return 1;
    }
    responder.SetDelay(static_cast<DWORD>(delay));
    if (!responder.Start()) {
        std::fprintf(stderr, "plvmon_responder: cannot listen on %s port %ld\n", address.c_str(), port);
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::FILE* out = log.empty() ? stdout : std::fopen(log.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "plvmon_responder: cannot write %s\n", log.c_str());
        return 1;
    }
    std::printf("port %u\n", responder.Port());
    std::fflush(stdout);
    if (!portFile.empty()) {
        std::ofstream(portFile) << responder.Port() << "\n";
    }
    const ULONGLONG end = seconds < 0 ? 0 : GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    size_t written = 0;
    const auto writeNew = [&] {
        const auto received = responder.Received();
        for (; written < received.size(); ++written)
            std::fprintf(out, "%s\n", CUdpResponder::Escaped(received[written]).c_str());
        std::fflush(out);
    };
    while (!g_stop && (end == 0 || GetTickCount64() < end)) {
        Sleep(20);
        writeNew();
    }
    responder.Stop();
    writeNew();
    if (out != stdout) std::fclose(out);
    return 0;
}
