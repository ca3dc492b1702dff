/*
 * Runs an outside program with fork and execvp and captures its standard output through a pipe,
 * while its standard error stays the parent's. runProcess creates the pipe and forks. The child
 * goes through startChild, which points stdout at the pipe, changes folder and replaces itself
 * with the program. The parent reads the pipe to its end and then waits for the child's exit
 * status. runChecked calls runProcess and turns any non-zero status into an exception.
 */
#include "Subprocess.h"

#include "lang/Throwable.h"

#include <cerrno>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace tvhtool {

namespace {

// Runs only in the child. If dup2, chdir or execvp fails, it prints the reason and calls
// _exit(127), which skips the atexit handlers and stdio flushing copied from the parent.
[[noreturn]] void startChild(const std::vector<std::string>& args, const std::filesystem::path& folder, int out) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (dup2(out, STDOUT_FILENO) >= 0 && (folder.empty() || chdir(folder.c_str()) == 0))
        execvp(argv[0], argv.data());
    std::perror(args[0].c_str());
    _exit(127);
}

} // namespace

ProcessResult runProcess(const std::vector<std::string>& args, const std::filesystem::path& folder) {
    int pipeEnds[2];
    if (args.empty() || pipe(pipeEnds) != 0)
        throw lang::IOException(lang::Format("Cannot start {0}", args.empty() ? "a program" : args[0].c_str()));
    // Whatever the parent has buffered would otherwise be written twice.
    std::fflush(nullptr);
    pid_t child = fork();
    // When fork fails, child is -1 and this branch is skipped. The parent then reads an immediate
    // end of file from the pipe and throws below.
    if (child == 0) {
        close(pipeEnds[0]);
        startChild(args, folder, pipeEnds[1]);
    }
    // The parent must drop its own write end first. Otherwise read would never see end of file,
    // because a writer would still be open after the child exits.
    close(pipeEnds[1]);
    ProcessResult result;
    char buffer[4096];
    // Reads until end of file. A read interrupted by a signal (EINTR) is retried, and any other
    // error ends the loop with the output gathered so far.
    for (;;) {
        ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0)
            result.output.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    if (child < 0)
        throw lang::IOException(lang::Format("Cannot start {0}", args[0].c_str()));
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A program that exits normally gives its exit code, for example 3. One ended by a signal
    // gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string runChecked(const std::vector<std::string>& args, const std::filesystem::path& folder) {
    ProcessResult result = runProcess(args, folder);
    if (result.status != 0)
        throw lang::Exception(
            lang::Format("{0} failed (exit status {1})", args[0].c_str(), static_cast<double>(result.status)));
    return result.output;
}

} // namespace tvhtool
