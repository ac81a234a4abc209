// mapwatch: starts a command on the X display in $DISPLAY and reports how long it
// takes until the command's first top-level window is mapped, then the resident
// memory of the window's process once it has had time to settle.
//
//   mapwatch [--settle-ms N] [--timeout-ms N] -- command [args...]
//
// Prints one line on stdout:
//
//   map_ms=123.4 rss_kb=45678 hwm_kb=46000 match=pid
//
// map_ms   milliseconds from just before fork() to the MapNotify of the window
// rss_kb   VmRSS of the window's process after the settle time
// hwm_kb   VmHWM (peak resident size) of that process at the same moment
// match    how the window was attributed to the command:
//            pid   - its _NET_WM_PID is the started process
//            group - its _NET_WM_PID is another process in the started process group
//            any   - it has no _NET_WM_PID; the first new top-level window was taken
//
// The command's own stdout is redirected to stderr, so that stdout carries nothing
// but the result line.
//
// Meant for a bare X server without a window manager (Xvfb): top-level windows are
// then direct children of the root window and are mapped as soon as the client asks.
// Override-redirect windows (menus, tooltips, drag icons) are ignored.
//
// Exit status: 0 on success, 1 on usage or setup errors, 2 if no window was mapped
// within the timeout, 3 if the command exited first, 127 if it could not be started,
// 130 if mapwatch itself was interrupted. In every case the command's process group
// is terminated (SIGTERM, then SIGKILL after 3 s) and reaped before mapwatch exits.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kExitSetup = 1;
constexpr int kExitTimeout = 2;
constexpr int kExitChildDied = 3;
constexpr int kExitInterrupted = 130;

int g_wakePipe[2] = {-1, -1};
volatile sig_atomic_t g_interrupted = 0;

void onSignal(int sig)
{
    const int savedErrno = errno;
    if (sig != SIGCHLD)
        g_interrupted = 1;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = write(g_wakePipe[1], &byte, 1);
    errno = savedErrno;
}

void drainWakePipe()
{
    char buf[64];
    while (read(g_wakePipe[0], buf, sizeof buf) > 0) {
    }
}

double nowMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

[[noreturn]] void usage()
{
    std::fprintf(stderr,
                 "usage: mapwatch [--settle-ms N] [--timeout-ms N] -- command [args...]\n"
                 "  --settle-ms N   wait N ms after the map before reading memory (default 1500)\n"
                 "  --timeout-ms N  give up if nothing is mapped within N ms (default 30000)\n");
    std::exit(kExitSetup);
}

long parseMs(const char *text)
{
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 0)
        usage();
    return value;
}

// Windows may be destroyed between the event and our property read; such
// BadWindow errors are expected and harmless.
int ignoreXErrors(Display *, XErrorEvent *)
{
    return 0;
}

std::optional<pid_t> windowPid(Display *dpy, Window window, Atom netWmPid)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    const int rc = XGetWindowProperty(dpy, window, netWmPid, 0, 1, False, XA_CARDINAL, &type,
                                      &format, &count, &remaining, &data);
    std::optional<pid_t> pid;
    if (rc == Success && type == XA_CARDINAL && format == 32 && count == 1 && data)
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long *>(data)); // format 32 is stored as long
    if (data)
        XFree(data);
    return pid;
}

bool isOverrideRedirect(Display *dpy, Window window)
{
    XWindowAttributes attrs {};
    if (!XGetWindowAttributes(dpy, window, &attrs))
        return true; // gone already; not a candidate
    return attrs.override_redirect;
}

// Reads a "Key:   1234 kB" line from /proc/<pid>/status; -1 if unavailable.
long procStatusKb(pid_t pid, const char *key)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE *file = std::fopen(path.c_str(), "re");
    if (!file)
        return -1;
    const size_t keyLen = std::strlen(key);
    long value = -1;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, key, keyLen) == 0 && line[keyLen] == ':') {
            value = std::strtol(line + keyLen + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return value;
}

// Non-blocking check whether the started process has exited; reaps it if so.
bool childExited(pid_t child, int *status)
{
    const pid_t rc = waitpid(child, status, WNOHANG);
    return rc == child || (rc < 0 && errno == ECHILD);
}

void describeExit(int status)
{
    if (WIFEXITED(status))
        std::fprintf(stderr, "mapwatch: command exited with status %d before mapping a window\n",
                     WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        std::fprintf(stderr, "mapwatch: command killed by signal %d before mapping a window\n",
                     WTERMSIG(status));
    else
        std::fprintf(stderr, "mapwatch: command ended before mapping a window\n");
}

// SIGTERM to the whole process group, SIGKILL after 3 s, and reap the leader.
// Stragglers left in the group after the leader exits are killed too, so that
// nothing of this run is alive when the next one starts.
void stopChild(pid_t child, bool alreadyReaped)
{
    if (!alreadyReaped) {
        if (kill(-child, SIGTERM) != 0)
            kill(child, SIGTERM);
        const double deadline = nowMs() + 3000.0;
        int status = 0;
        bool reaped = false;
        while (nowMs() < deadline) {
            if (childExited(child, &status)) {
                reaped = true;
                break;
            }
            usleep(5000);
        }
        if (!reaped) {
            std::fprintf(stderr, "mapwatch: command ignored SIGTERM for 3 s, sending SIGKILL\n");
            if (kill(-child, SIGKILL) != 0)
                kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    kill(-child, SIGKILL);
}

} // namespace

int main(int argc, char *argv[])
{
    long settleMs = 1500;
    long timeoutMs = 30000;
    int cmdIndex = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            cmdIndex = i + 1;
            break;
        }
        if (arg == "--settle-ms" && i + 1 < argc)
            settleMs = parseMs(argv[++i]);
        else if (arg == "--timeout-ms" && i + 1 < argc)
            timeoutMs = parseMs(argv[++i]);
        else
            usage();
    }
    if (cmdIndex < 0 || cmdIndex >= argc)
        usage();

    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "mapwatch: cannot open display '%s'\n", XDisplayName(nullptr));
        return kExitSetup;
    }
    XSetErrorHandler(ignoreXErrors);
    const int xfd = ConnectionNumber(dpy);
    fcntl(xfd, F_SETFD, FD_CLOEXEC);

    const Window root = DefaultRootWindow(dpy);
    const Atom netWmPid = XInternAtom(dpy, "_NET_WM_PID", False);
    XSelectInput(dpy, root, SubstructureNotifyMask);

    // Top-level windows that exist before the command starts are never attributed to it.
    std::set<Window> existing;
    {
        Window rootRet = 0;
        Window parentRet = 0;
        Window *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(dpy, root, &rootRet, &parentRet, &children, &count)) {
            for (unsigned int i = 0; i < count; ++i)
                existing.insert(children[i]);
            if (children)
                XFree(children);
        }
    }
    XSync(dpy, False);

    if (pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("mapwatch: pipe2");
        return kExitSetup;
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int sig : {SIGCHLD, SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);

    // Reports exec() failure from the child; closed by a successful exec.
    int execPipe[2];
    if (pipe2(execPipe, O_CLOEXEC) != 0) {
        std::perror("mapwatch: pipe2");
        return kExitSetup;
    }

    const double start = nowMs();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("mapwatch: fork");
        return kExitSetup;
    }
    if (child == 0) {
        setpgid(0, 0);
        dup2(STDERR_FILENO, STDOUT_FILENO); // our stdout carries only the result line
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        for (const int sig : {SIGCHLD, SIGINT, SIGTERM, SIGHUP})
            sigaction(sig, &dfl, nullptr);
        execvp(argv[cmdIndex], argv + cmdIndex);
        const int err = errno;
        [[maybe_unused]] const ssize_t n = write(execPipe[1], &err, sizeof err);
        _exit(127);
    }
    setpgid(child, child); // also done in the child; whichever runs first wins
    close(execPipe[1]);
    {
        int err = 0;
        ssize_t n;
        while ((n = read(execPipe[0], &err, sizeof err)) < 0 && errno == EINTR) {
        }
        close(execPipe[0]);
        if (n == static_cast<ssize_t>(sizeof err)) {
            std::fprintf(stderr, "mapwatch: cannot run %s: %s\n", argv[cmdIndex], std::strerror(err));
            int status = 0;
            waitpid(child, &status, 0);
            return 127;
        }
    }

    const double deadline = start + static_cast<double>(timeoutMs);
    double mappedAt = 0.0;
    pid_t windowOwner = child;
    const char *match = nullptr;

    while (!match) {
        while (!match && XPending(dpy) > 0) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type != MapNotify || ev.xmap.event != root || ev.xmap.override_redirect)
                continue;
            const double t = nowMs();
            const Window w = ev.xmap.window;
            if (existing.count(w) || isOverrideRedirect(dpy, w))
                continue;
            const std::optional<pid_t> pid = windowPid(dpy, w, netWmPid);
            if (pid && *pid == child) {
                match = "pid";
            } else if (pid && getpgid(*pid) == child) {
                match = "group";
                windowOwner = *pid;
            } else if (!pid) {
                match = "any";
            }
            if (match)
                mappedAt = t;
        }
        if (match)
            break;

        if (g_interrupted) {
            stopChild(child, false);
            return kExitInterrupted;
        }
        int status = 0;
        if (childExited(child, &status)) {
            describeExit(status);
            stopChild(child, true);
            return kExitChildDied;
        }
        const double left = deadline - nowMs();
        if (left <= 0) {
            std::fprintf(stderr, "mapwatch: no window mapped within %ld ms\n", timeoutMs);
            stopChild(child, false);
            return kExitTimeout;
        }
        pollfd fds[2] = {{xfd, POLLIN, 0}, {g_wakePipe[0], POLLIN, 0}};
        const int rc = poll(fds, 2, static_cast<int>(left) + 1);
        if (rc < 0 && errno != EINTR) {
            std::perror("mapwatch: poll");
            stopChild(child, false);
            return kExitSetup;
        }
        if (fds[1].revents & POLLIN)
            drainWakePipe();
    }

    // Let the program finish starting up before its memory is read.
    const double settleUntil = nowMs() + static_cast<double>(settleMs);
    for (;;) {
        if (g_interrupted) {
            stopChild(child, false);
            return kExitInterrupted;
        }
        int status = 0;
        if (childExited(child, &status)) {
            std::fprintf(stderr, "mapwatch: command exited during the %ld ms settle time\n", settleMs);
            stopChild(child, true);
            return kExitChildDied;
        }
        const double left = settleUntil - nowMs();
        if (left <= 0)
            break;
        pollfd fd = {g_wakePipe[0], POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left) + 1) > 0)
            drainWakePipe();
    }

    const long rssKb = procStatusKb(windowOwner, "VmRSS");
    const long hwmKb = procStatusKb(windowOwner, "VmHWM");
    stopChild(child, false);
    XCloseDisplay(dpy);

    std::printf("map_ms=%.1f rss_kb=%ld hwm_kb=%ld match=%s\n", mappedAt - start, rssKb, hwmKb, match);
    return 0;
}
