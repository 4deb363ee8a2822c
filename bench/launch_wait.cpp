// Starts a program and waits until the X server maps a top-level window of a
// given title, then prints one line
//     PID WINDOW MILLISECONDS
// (the program's process id, the window's id, and the time from just before
// the program was started until the map reached us). It then stays until the
// program ends, so the program is never orphaned: the caller measures it,
// stops it by its id, and this exits with it.
//
//   launch_wait TITLE TIMEOUT_MS PROGRAM [ARG...]
//
// It listens on the root window for maps of its children before it starts
// the program, so no map is missed and no polling delay enters the figure.
// The program's standard input and output are /dev/null; its standard error
// is ours. On timeout the program is stopped and the exit status is 1.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

extern char** environ;

namespace {

double nowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The window's title: _NET_WM_NAME if set, else WM_NAME.
std::string titleOf(Display* display, Window window) {
    const Atom names[] = {XInternAtom(display, "_NET_WM_NAME", False), XA_WM_NAME};
    for (Atom name : names) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, name, 0, 1024, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data) {
            std::string title(reinterpret_cast<char*>(data), count);
            XFree(data);
            if (format == 8) return title;
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TITLE TIMEOUT_MS PROGRAM [ARG...]\n", argv[0]);
        return 2;
    }
    const std::string wanted = argv[1];
    const double timeoutMs = std::atof(argv[2]);

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "launch_wait: cannot open display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Our X connection is not the program's.
    posix_spawn_file_actions_addclose(&actions, ConnectionNumber(display));

    const double start = nowMs();
    pid_t pid;
    if (posix_spawn(&pid, argv[3], &actions, nullptr, argv + 3, environ) != 0) {
        std::fprintf(stderr, "launch_wait: cannot start %s\n", argv[3]);
        return 2;
    }
    posix_spawn_file_actions_destroy(&actions);

    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify) continue;
            const double mapped = nowMs();
            if (titleOf(display, event.xmap.window) == wanted) {
                std::printf("%d %lu %.3f\n", pid, event.xmap.window, mapped - start);
                std::fflush(stdout);
                XCloseDisplay(display);
                int status = 0;
                waitpid(pid, &status, 0);
                return 0;
            }
        }
        const double left = start + timeoutMs - nowMs();
        int status;
        if (left <= 0 || waitpid(pid, &status, WNOHANG) == pid) break;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left < 100 ? left + 1 : 100));
    }
    std::fprintf(stderr, "launch_wait: no window titled \"%s\" was mapped\n", wanted.c_str());
    if (waitpid(pid, nullptr, WNOHANG) == 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return 1;
}
