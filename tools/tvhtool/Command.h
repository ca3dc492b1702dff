// One tvhtool command: its name, a one-line usage and summary, and the entry
// point that receives the arguments after the command name.
#pragma once

namespace tvhtool {

struct Command {
    const char* name;
    const char* usage; // arguments, e.g. "IN OUT"
    const char* summary;
    // Returns the exit code. Bad arguments return 2 after printing usage;
    // failures throw (main prints the message and returns 1).
    int (*run)(int argc, char** argv);
};

// The table in Commands.cpp, ended by an entry with a null name.
extern const Command commands[];

// Prints "usage: tvhtool <name> <usage>" to stderr and returns 2.
int usageError(const Command& command);
const Command* findCommand(const char* name);

} // namespace tvhtool
