#pragma once
// Test support: the mutex holder (testhelpers/mutex_holder.cpp) in a process of its own,
// started with its input on a pipe, so that ending the input lets it release and end, and
// killing it ends it while it holds the mutex. The test program must depend on mutex_holder.

#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace plvtest {

class CHolderProcess
{
public:
    CHolderProcess(const std::string& name, bool own) : m_flag(plvtest::Root() + "/holder.flag")
    {
        std::filesystem::remove(m_flag);
        int input[2];
        EXPECT_EQ(::pipe(input), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(input[0], 0);
            ::close(input[0]);
            ::close(input[1]);
            const std::string program = plvtest::BuiltProgram("platform/mutex_holder");
            ::execl(program.c_str(), program.c_str(), name.c_str(), own ? "own" : "hold", m_flag.c_str(),
                    static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(input[0]);
        m_input = input[1];
    }
    ~CHolderProcess() { Kill(); }
    CHolderProcess(const CHolderProcess&) = delete;
    CHolderProcess& operator=(const CHolderProcess&) = delete;

    // The last error of its creation, once it has created the mutex ("" when it never did).
    std::string Created() const
    {
        std::string text;
        (void)plvtest::WaitUntil([&] { return !(text = plvtest::ReadHostFile(m_flag)).empty(); });
        return text;
    }
    // Ends its input: it releases the mutex and ends; its exit status.
    int Finish()
    {
        if (m_pid <= 0) return -1;
        ::close(m_input);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Kill()
    {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        ::close(m_input);
        m_pid = 0;
    }

private:
    std::string m_flag;
    pid_t m_pid = 0;
    int m_input = -1;
};

} // namespace plvtest
