// The kestrel-devserver program itself: command line, loopback-only binding,
// clean stop on SIGTERM.
#include "TestSupport.h"

#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the child gets the test process's own environment.
extern char **environ;

using namespace devtest;

namespace {

// Runs the server binary as a child with stdout and stderr on one pipe. pid stays -1 when the pipe
// or the spawn fails, which the tests check. The destructor kills and reaps a child that is still
// running, so a failed assertion leaves no server behind.
struct Program {
    pid_t pid = -1;
    int out = -1; // stdout and stderr

    explicit Program(const std::vector<std::string> &args)
    {
        // posix_spawn takes non-const char pointers; they point into args, which outlives the
        // spawn.
        std::vector<char *> argv { const_cast<char *>(DEVSERVER_BINARY) };
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        int pipefd[2];
        if (pipe(pipefd) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
        // The child drops the read end and the parent closes the write end after spawning, so
        // read() sees end of file once the child and its output end.
        posix_spawn_file_actions_addclose(&actions, pipefd[0]);
        if (posix_spawn(&pid, DEVSERVER_BINARY, &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipefd[1]);
        out = pipefd[0];
    }
    ~Program()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0)
            close(out);
    }
    // Reads output until `marker` shows or the program ends; returns all read.
    std::string readUntil(const std::string &marker)
    {
        std::string text;
        char buffer[512];
        ssize_t n;
        // The loop stops at the marker, at end of file, or on a read error; the text read is
        // returned in each case.
        while (text.find(marker) == std::string::npos && (n = read(out, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }
    // Waits for the child and resets pid so the destructor does not kill it again.
    int wait()
    {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        // The code a shell would report: the exit status, or 128 plus the signal number, such as
        // 137 for SIGKILL (9).
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

} // namespace

// Picks a random port from 21000 to 50999 and tries up to ten ports when the server reports it
// cannot listen. After SIGTERM the server must exit with 0 and stop answering.
TEST(Program, ServesUntilSigterm)
{
    TempDir dir;
    std::mt19937 random(std::random_device {}());
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int port = 21000 + static_cast<int>(random() % 30000);
        Program program({ "--bind", "127.0.0.1", "--port", std::to_string(port), "--db",
            dir.path() + "/s/db.sqlite", "--media", dir.path() + "/media", "--no-streams" });
        ASSERT_GT(program.pid, 0);
        const std::string output = program.readUntil("ready");
        // This port is taken: reap the child and try another.
        if (output.find("cannot listen") != std::string::npos) {
            program.wait();
            continue;
        }
        ASSERT_NE(output.find("ready"), std::string::npos) << output;
        const Reply r = get(port, "/crdsdemo|demo");
        EXPECT_EQ(r.body, "100");
        kill(program.pid, SIGTERM);
        EXPECT_EQ(program.wait(), 0);
        // Status 0 means no reply came within 500 ms, because nothing listens on the port any
        // more.
        EXPECT_EQ(get(port, "/crdsdemo|demo", 500).status, 0);
        return;
    }
    FAIL() << "no free port found";
}

// Each case runs the server until it exits, then checks the exit code and a phrase in its output.
// Addresses other than loopback and the two out-of-range ports exit with 1; unreadable values,
// unknown options and malformed stream mappings exit with 2.
TEST(Program, RefusesBadCommandLines)
{
    TempDir dir;
    const std::string db = dir.path() + "/db.sqlite";
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char *message;
    } cases[] = {
        { { "--bind", "0.0.0.0", "--db", db }, 1, "only loopback" },
        { { "--bind", "192.0.2.1", "--db", db }, 1, "only loopback" },
        { { "--port", "10", "--db", db }, 1, "no room" },
        { { "--port", "60000", "--db", db }, 1, "no room" },
        { { "--port", "http" }, 2, "invalid port" },
        { { "--frobnicate" }, 2, "unknown option" },
        { { "--outside-stream", "live/news" }, 2, "needs PATH=ADDRESS" },
        { { "--outside-stream", "=mms://127.0.0.1/x" }, 2, "needs PATH=ADDRESS" },
    };
    for (const auto &c : cases) {
        Program program(c.args);
        const std::string output = program.readUntil("\x04"); // everything, until the program ends
        EXPECT_EQ(program.wait(), c.exitCode) << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
}
