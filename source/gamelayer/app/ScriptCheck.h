// `tarvenholt --check DIR`: looks at a built game without running it. Every
// script below its data folder is decrypted and compiled, and the start-up
// scripts run once against stand-ins of the native functions (which do
// nothing and return nothing), so that the callbacks they define can be
// counted. Nothing is written and no window opens.
#pragma once

#include <string>
#include <vector>

struct ScriptCheckResult {
    // Each makes the check fail: unreadable or undecryptable scripts, syntax
    // errors, errors of the start-up scripts' top level, missing callbacks
    // every game needs.
    std::vector<std::string> problems;
    // Callbacks only some games need.
    std::vector<std::string> notes;
    int scriptsCompiled = 0;
    int callbacksDefined = 0;
};

class ScriptCheck {
public:
    // folder holds config.lua; paths in messages are relative to it, as the
    // program's own messages are (it runs in that folder).
    static ScriptCheckResult run(const std::string& folder);

    // Every function the program registers on the game object.
    static std::vector<std::string> gameFunctionNames();
};
