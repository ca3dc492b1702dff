// The exception tree. Every failure in the engine is one of these, thrown by
// value, carrying a Format that is rendered only when shown.
#pragma once

#include "lang/Format.h"
#include "lang/String.h"

namespace lang {

class Throwable {
public:
    Throwable() {}
    // Renders the message into a 256-byte buffer and writes it to debugPrint.
    Throwable(const Format& message);

    const Format& getFormat() const { return m_format; }
    // The rendered message; a malformed message renders as its raw format text.
    String getMessage() const;

    // Prints "EXCEPTION: <message>" to standard output and asks the message box
    // handler; Abort ends the process with exit code -1, Retry and Ignore return.
    void report() const;

private:
    Format m_format;
};

class Exception : public Throwable {
public:
    Exception() {}
    Exception(const Format& message) : Throwable(message) {}
};

class OutOfMemoryException : public Exception {
public:
    OutOfMemoryException() {}
    OutOfMemoryException(const Format& message) : Exception(message) {}
};

class FormatException : public Exception {
public:
    FormatException() {}
    FormatException(const Format& message) : Exception(message) {}
};

class IOException : public Exception {
public:
    IOException() {}
    IOException(const Format& message) : Exception(message) {}
};

class DataCorruptedException : public IOException {
public:
    DataCorruptedException() {}
    DataCorruptedException(const Format& message) : IOException(message) {}
};

class FileNotFoundException : public IOException {
public:
    FileNotFoundException() {}
    FileNotFoundException(const Format& message) : IOException(message) {}
};

class LuaException : public Exception {
public:
    LuaException() {}
    LuaException(const Format& message) : Exception(message) {}
};

class GraphicsException : public Exception {
public:
    GraphicsException() {}
    GraphicsException(const Format& message) : Exception(message) {}
};

// Thread bodies may throw this to end quietly.
class ThreadInterruptedException : public Exception {
public:
    ThreadInterruptedException() {}
    ThreadInterruptedException(const Format& message) : Exception(message) {}
};

// Answer of the Abort/Retry/Ignore box shown by Throwable::report.
enum class MessageBoxAnswer { Abort, Retry, Ignore };

// Shows text with caption and returns the button chosen. The platform layer
// installs a real one; the default writes to stderr and answers Ignore, as it
// also does whenever TARVENHOLT_HEADLESS=1.
using MessageBoxHandler = MessageBoxAnswer (*)(const char* text, const char* caption);

// Returns the previous handler; null restores the default.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

} // namespace lang
