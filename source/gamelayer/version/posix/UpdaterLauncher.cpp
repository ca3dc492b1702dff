// POSIX implementation of UpdaterLauncher: posix_spawn, and waitpid polled
// against a deadline.

#include "gamelayer/version/UpdaterLauncher.h"

#include "lang/Debug.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <system_error>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting check looks at the child; short against the 10 s limit.
constexpr int POLL_MILLIS = 5;

// Starts path with one argument; -1 when it cannot start (missing, not
// executable). The child gets a clean signal state, not the spawning
// thread's mask or the engine's ignored SIGPIPE, and only the standard
// streams: a descriptor a library opened without close-on-exec (a device,
// a lock) must not stay busy in the updater after the game has quit.
pid_t spawn(const lang::String& path, const char* argument) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    sigset_t empty, defaults;
    sigemptyset(&empty);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &empty);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // posix_spawn takes char* const[] but leaves the strings alone.
    char* argv[] = {const_cast<char*>(UpdaterLauncher::PROGRAM_NAME), const_cast<char*>(argument), nullptr};
    pid_t pid = -1;
    int error = posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        lang::debugPrint("Cannot start the updater %s: %s\n", path.c_str(), std::strerror(error));
        return -1;
    }
    return pid;
}

// Collects the child's exit on a thread of its own, whenever that comes; at
// program exit a child still running passes to init like any orphan.
void reapLater(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        lang::debugPrint("Cannot start a thread to collect the updater's exit\n");
    }
}

} // namespace

lang::String UpdaterLauncher::besideExecutable() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    lang::String program = n > 0 ? lang::String(buf, static_cast<int>(n)) : lang::String();
    int slash = program.lastIndexOf('/');
    lang::String folder = slash >= 0 ? program.substring(0, slash + 1) : lang::String("./");
    return folder + PROGRAM_NAME;
}

UpdaterLauncher::CheckResult UpdaterLauncher::check(int waitMillis, const std::atomic<bool>* cancel) const {
    pid_t pid = spawn(m_path, CHECK_ARGUMENT);
    if (pid < 0)
        return CheckResult::NoAnswer;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMillis);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (!WIFEXITED(status))
                return CheckResult::NoAnswer;
            return WEXITSTATUS(status) == 0 ? CheckResult::UpdateAvailable : CheckResult::NoUpdate;
        }
        if (r < 0 && errno != EINTR)
            return CheckResult::NoAnswer;
        if (Clock::now() >= deadline || (cancel && cancel->load())) {
            lang::debugPrint("The updater gave no answer within %d ms; it is left to finish\n", waitMillis);
            reapLater(pid);
            return CheckResult::NoAnswer;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MILLIS));
    }
}

bool UpdaterLauncher::startInteractive() const {
    pid_t pid = spawn(m_path, INTERACTIVE_ARGUMENT);
    if (pid < 0)
        return false;
    reapLater(pid);
    return true;
}
