// Starts the game's updater, an outside program beside the executable, in its
// check mode ("/justcheck", whose exit code 0 means a newer version exists)
// or its interactive mode ("/checknow").
//
// Every program started here is reaped: one the caller stops waiting for
// (the interactive mode at once, a check that outlives its wait) is handed to
// a detached thread that collects its exit, so no zombie is left behind. A
// check that takes too long is not killed: the updater may be half-way
// through replacing files, and stopping it there could break the install.
//
// Thread-safety: the methods are const and may run on any thread.
#pragma once

#include "lang/String.h"

#include <atomic>

class UpdaterLauncher {
public:
    static constexpr const char* PROGRAM_NAME = "updater";
    static constexpr const char* CHECK_ARGUMENT = "/justcheck";
    static constexpr const char* INTERACTIVE_ARGUMENT = "/checknow";

    enum class CheckResult {
        UpdateAvailable,
        NoUpdate,
        // Not started, not finished within the wait, or ended without an
        // exit code (killed by a signal).
        NoAnswer,
    };

    explicit UpdaterLauncher(const lang::String& path) : m_path(path) {}

    // PROGRAM_NAME in the folder of the running executable.
    static lang::String besideExecutable();

    const lang::String& path() const { return m_path; }

    // Runs the check mode and waits up to waitMillis for its exit. A set
    // cancel flag ends the wait early with NoAnswer (the program is left to
    // finish, as after a time-out).
    CheckResult check(int waitMillis, const std::atomic<bool>* cancel = nullptr) const;
    // Starts the interactive mode without waiting; false when it cannot start.
    bool startInteractive() const;

private:
    lang::String m_path;
};
