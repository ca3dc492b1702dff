// Registered native methods called from scripts: every signature's converter,
// the type-check messages, and the error boundary between native code and Lua.
#include "support/lua/LuaTestUtil.h"

#include "lang/Format.h"
#include "lua/LuaObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

using lang::String;
using luatest::luaError;
using luatest::run;

namespace {

// Each overload prefixes a type letter, so the log shows which C++ type a script value arrived as:
// f for float with 9 significant digits, d for double with 17, i for int.
std::string text(float v) {
    char b[32];
    std::snprintf(b, sizeof(b), "f%.9g", v);
    return b;
}
std::string text(double v) {
    char b[32];
    std::snprintf(b, sizeof(b), "d%.17g", v);
    return b;
}
std::string text(int v) { return "i" + std::to_string(v); }
std::string text(bool v) { return v ? "true" : "false"; }
// The explicit length keeps zero bytes inside the text.
std::string text(const String& v) { return std::string(v.c_str(), v.length()); }

// Records how each call's arguments arrived, so a script can check every converter.
class Probe : public lua::LuaObject {
public:
    std::string log;

    // Registers one instantiation of record per signature. Each name spells the parameters with S
    // for String, N for float and B for bool, digits as repeat counts. A result type follows an
    // underscore, or follows v when there are no parameters.
    explicit Probe(lua::LuaState* s) : LuaObject(s) {
        using S = String;
        using N = float;
        using B = bool;
        reg<void>("v");
        reg<B>("vB");
        reg<N>("vN");
        reg<void, S>("S");
        reg<N, S>("S_N");
        reg<B, S>("S_B");
        reg<void, B>("B");
        reg<void, N>("N");
        reg<void, N, N>("NN");
        reg<void, N, N, N>("NNN");
        reg<void, N, N, N, N>("NNNN");
        reg<void, N, N, N, N, N, N, N, N, N>("N9");
        reg<void, N, N, N, N, N, N, N, N, B>("N8B");
        reg<void, S, N>("SN");
        reg<void, S, N, N>("SNN");
        reg<void, S, N, N, N, N>("SN4");
        reg<void, S, N, N, N, N, B>("SN4B");
        reg<void, S, N, N, N, N, N, N>("SN6");
        reg<void, S, B>("SB");
        reg<void, S, S>("SS");
        reg<void, S, S, N>("SSN");
        reg<void, S, S, B>("SSB");
        reg<void, S, S, S>("SSS");
        reg<void, S, S, N, N, N, N, N, N, N, B>("SSN7B");
        reg<void, S, S, N, N, N, N, N, N, N, B, B, N>("SSN7BBN");
        reg<void, S, S, N, N, N, N, N, N, B, B, N>("SSN6BBN");
        reg<S, S, S>("SS_S");
        // A double parameter and an int one: the test expects 7.9 to arrive as 7.
        reg<double, double, int>("DI");
        registerMethod("constArgs", &Probe::constArgs);
        registerMethod("fail", &Probe::fail);
        registerMethod("failStd", &Probe::failStd);
        registerMethod("callBack", &Probe::callBack);
        registerRawMethod("raw", &Probe::raw);
    }

    // Logs the arguments through text() and returns a fixed value of the result type: true, the
    // log prefixed with r:, or 2.5.
    template <class R, class... A>
    R record(A... args) {
        log.clear();
        ((log += (log.empty() ? "" : ","), log += text(args)), ...);
        if constexpr (std::is_same_v<R, bool>)
            return true;
        else if constexpr (std::is_same_v<R, String>)
            return String(("r:" + log).c_str(), static_cast<int>(log.size()) + 2);
        else if constexpr (!std::is_void_v<R>)
            return R(2.5);
    }

    // A const method taking const references still binds.
    bool constArgs(const String& a, float b) const { return a == "yes" && b == 1.0f; }

    // The argument is substituted into the format, so braces inside it stay as written in the
    // message.
    void fail(String what) { throw lang::IOException(lang::Format("disk {0}", what)); }
    void failStd() { throw std::runtime_error("boom"); }
    // Calls back into the script, as the game host does from a native method.
    void callBack(String name) { call(name.c_str()); }

    // Echoes its argument count and the text of its second argument.
    int raw(lua::LuaState* s) {
        int n = s->top();
        // toString checks its slot, so a number in position 2 raises the STRING type-check error.
        String second = s->toString(2);
        s->pushString(String(std::to_string(n).c_str()));
        s->pushString(second);
        return 2;
    }

private:
    template <class R, class... A>
    void reg(const char* name) {
        // The cast picks the record instantiation whose signature is R(A...) as a member pointer
        // that registerMethod accepts.
        registerMethod(name, static_cast<R (Probe::*)(A...)>(&Probe::record<R, A...>));
    }
};

// Fixture giving each test a fresh interpreter and a Probe registered in it.
class LuaMethodTest : public ::testing::Test {
protected:
    lua::LuaState state;
    // Declared after state, so it is built after it and destroyed before it.
    Probe probe{&state};

    // Runs text with the probe's table as environment, as game scripts run.
    void script(const std::string& text) { run(state, text, &probe); }
};

struct SignatureCase {
    const char* call;
    const char* log;
    const char* result; // tostring of the result as the script sees it
};

TEST_F(LuaMethodTest, EverySignatureConvertsArgumentsAndResults) {
    const SignatureCase cases[] = {
        {"v()", "", "nil"},
        {"vB()", "", "true"},
        {"vN()", "", "2.5"},
        {"S('a')", "a", "nil"},
        {"S_N('name')", "name", "2.5"},
        {"S_B('')", "", "true"},
        {"B(false)", "false", "nil"},
        {"N(-0.5)", "f-0.5", "nil"},
        // Scripts hold doubles; a float parameter gets the nearest float.
        {"N(16777217)", "f16777216", "nil"},
        {"NN(1, 2)", "f1,f2", "nil"},
        {"NNN(300, -5, 128.9)", "f300,f-5,f128.899994", "nil"},
        {"NNNN(1, 2, 3, 4)", "f1,f2,f3,f4", "nil"},
        {"N9(1, 2, 3, 4, 5, 6, 7, 8, 9)", "f1,f2,f3,f4,f5,f6,f7,f8,f9", "nil"},
        {"N8B(1, 2, 3, 4, 5, 6, 7, 8, true)", "f1,f2,f3,f4,f5,f6,f7,f8,true", "nil"},
        {"SN('a', 1)", "a,f1", "nil"},
        {"SNN('a', 1, 2)", "a,f1,f2", "nil"},
        {"SN4('a', 1, 2, 3, 4)", "a,f1,f2,f3,f4", "nil"},
        {"SN4B('a', 1, 2, 3, 4, false)", "a,f1,f2,f3,f4,false", "nil"},
        {"SN6('a', 1, 2, 3, 4, 5, 6)", "a,f1,f2,f3,f4,f5,f6", "nil"},
        {"SB('a', true)", "a,true", "nil"},
        {"SS('a', 'b')", "a,b", "nil"},
        {"SSN('a', 'b', 3)", "a,b,f3", "nil"},
        {"SSB('a', 'b', false)", "a,b,false", "nil"},
        {"SSS('a', 'b', 'c')", "a,b,c", "nil"},
        {"SSN7B('a', 'b', 1, 2, 3, 4, 5, 6, 7, true)", "a,b,f1,f2,f3,f4,f5,f6,f7,true", "nil"},
        {"SSN7BBN('a', 'b', 1, 2, 3, 4, 5, 6, 7, true, false, 8)", "a,b,f1,f2,f3,f4,f5,f6,f7,true,false,f8", "nil"},
        {"SSN6BBN('a', 'b', 1, 2, 3, 4, 5, 6, false, true, 7)", "a,b,f1,f2,f3,f4,f5,f6,false,true,f7", "nil"},
        {"SS_S('x', 'y')", "x,y", "r:x,y"},
        {"DI(0.1, 7.9)", "d0.10000000000000001,i7", "2.5"},
        {"constArgs('yes', 1)", "(not called)", "true"},
    };
    for (const SignatureCase& c : cases) {
        SCOPED_TRACE(c.call);
        // A call that never reaches record leaves this marker, as constArgs does.
        probe.log = "(not called)";
        // The extra parentheses keep exactly one value whether the call returns several or none,
        // and tostring shows what the script received.
        script(std::string("r = _G.tostring((") + c.call + "))");
        EXPECT_EQ(probe.log, c.log);
        EXPECT_STREQ(probe.getString("r").c_str(), c.result);
        // Each call must leave the Lua stack empty.
        EXPECT_EQ(state.top(), 0);
    }
    // Zero bytes inside a text survive the trip both ways.
    script("r = SS_S('a\\0b', 'c')");
    // Lua's \0 escape puts a zero byte in the first argument, so both the log and the result are
    // compared with explicit lengths.
    EXPECT_EQ(probe.log, std::string("a\0b,c", 5));
    String r = probe.getString("r");
    EXPECT_EQ(std::string(r.c_str(), r.length()), std::string("r:a\0b,c", 7));
}

struct ErrorCase {
    const char* script;
    const char* message;
};

TEST_F(LuaMethodTest, WrongArgumentsGiveTheTypeCheckMessageWithCallStack) {
    const ErrorCase cases[] = {
        {"N('5')", "Excepted type NUMBER at stack position 1 but found STRING\nCall stack:\ntest.lua(1)\n(end)\n"},
        {"NN(1)", "Excepted type NUMBER at stack position 2 but found NIL\nCall stack:\ntest.lua(1)\n(end)\n"},
        {"S(5)", "Excepted type STRING at stack position 1 but found NUMBER\nCall stack:\ntest.lua(1)\n(end)\n"},
        {"SB('a', 1)", "Excepted type BOOLEAN at stack position 2 but found NUMBER\nCall stack:\ntest.lua(1)\n(end)\n"},
        {"B({})", "Excepted type BOOLEAN at stack position 1 but found TABLE\nCall stack:\ntest.lua(1)\n(end)\n"},
        // The first bad argument is the one reported.
        {"SSN(1, 2)", "Excepted type STRING at stack position 1 but found NUMBER\nCall stack:\ntest.lua(1)\n(end)\n"},
        {"local function f()\n  SN('a')\nend\nf()",
         "Excepted type NUMBER at stack position 2 but found NIL\nCall stack:\ntest.lua(2)\ntest.lua(4)\n(end)\n"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.script);
        // Messages are checked whole: the type-check text, then one stack line per script frame
        // with the innermost first, ending with (end).
        EXPECT_EQ(luaError([&] { script(c.script); }), c.message);
        EXPECT_EQ(state.top(), 0);
    }
}

TEST_F(LuaMethodTest, ScriptErrorIsTheMessageFollowedByTheCallStack) {
    EXPECT_EQ(luaError([&] { script("_G.error('x')"); }), "x\nCall stack:\ntest.lua(1)\n(end)\n");
    // Braces and backslashes in a Lua message are text, not format syntax.
    EXPECT_EQ(luaError([&] { script("_G.error('{0} \\\\ {x}')"); }), "{0} \\ {x}\nCall stack:\ntest.lua(1)\n(end)\n");
    // A number raised as an error is reported as its text.
    EXPECT_EQ(luaError([&] { script("_G.error(42)"); }), "42\nCall stack:\ntest.lua(1)\n(end)\n");
}

TEST_F(LuaMethodTest, NativeExceptionsBecomeLuaErrorsThatPcallCatches) {
    script("ok1, msg1 = _G.pcall(N, '5')\n"
           "ok2, msg2 = _G.pcall(fail, 'full')\n"
           "ok3, msg3 = _G.pcall(failStd)\n"
           "ok4, msg4 = _G.pcall(_G.error, 'mine')\n"
           "NN(3, 4)\n");
    EXPECT_FALSE(probe.getBoolean("ok1"));
    // When the call goes through pcall, a =[C](-1) frame appears before the script line.
    EXPECT_EQ(std::string(probe.getString("msg1").c_str()),
              "Excepted type NUMBER at stack position 1 but found STRING\nCall stack:\n=[C](-1)\ntest.lua(1)\n(end)\n");
    EXPECT_FALSE(probe.getBoolean("ok2"));
    EXPECT_STREQ(probe.getString("msg2").c_str(), "disk full");
    EXPECT_STREQ(probe.getString("msg3").c_str(), "boom");
    // Only the start is checked; the stack lines after it are not pinned.
    EXPECT_EQ(std::string(probe.getString("msg4").c_str()).rfind("mine\nCall stack:\n", 0), 0u);
    // The interpreter goes on working after the caught errors.
    EXPECT_EQ(probe.log, "f3,f4");
    EXPECT_EQ(state.top(), 0);
    script("NN(5, 6)");
    EXPECT_EQ(probe.log, "f5,f6");
}

TEST_F(LuaMethodTest, UncaughtNativeExceptionReachesTheNativeCallerWithOneCallStack) {
    // The braces come from the script's argument, substituted into the message, and are not read
    // as a placeholder.
    std::string m = luaError([&] { script("fail('{full}')"); });
    EXPECT_EQ(m.rfind("disk {full}\nCall stack:\n", 0), 0u) << m;

    // An error inside a script function that a native method calls back passes
    // two boundaries and still carries one call stack, taken where it was raised.
    script("function cb()\n  _G.error('inner')\nend");
    // cb was defined by the earlier run under the default test.lua name, while the calling script
    // is outer.lua. The =[C] frame between them is the native callBack.
    m = luaError([&] { run(state, "callBack('cb')", &probe, "outer.lua"); });
    EXPECT_EQ(m, "inner\nCall stack:\ntest.lua(2)\n=[C](-1)\nouter.lua(1)\n(end)\n");
    EXPECT_EQ(state.top(), 0);
}

TEST_F(LuaMethodTest, RawMethodReadsTheStackAndPushesResults) {
    // raw receives three arguments, so it returns their count as text along with the second one.
    script("n, s = raw(1, 'x', true)");
    EXPECT_STREQ(probe.getString("n").c_str(), "3");
    EXPECT_STREQ(probe.getString("s").c_str(), "x");
    EXPECT_EQ(luaError([&] { script("raw(1, 2)"); }),
              "Excepted type STRING at stack position 2 but found NUMBER\nCall stack:\ntest.lua(1)\n(end)\n");
    EXPECT_EQ(state.top(), 0);
}

TEST_F(LuaMethodTest, ObjectTableHoldsAddressGlobalsAndItself) {
    // Inside the object's table, this refers back to the table and _G is the global table, while
    // the global table has no this.
    script("same = (this.this == this) and (_G._G == _G) and (_G.this == nil)");
    EXPECT_TRUE(probe.getBoolean("same"));
    EXPECT_TRUE(probe.isTable("_G"));
    // Stores the probe's table under a global name, so a script run without an environment can
    // reach it.
    state.globals().setTable("probe", probe);
    // Slot 0 of the object's table holds a userdata value.
    run(state, "selfRef = (probe.this == probe) and (type(probe[0]) == 'userdata')");
    EXPECT_TRUE(state.globals().getBoolean("selfRef"));
}

} // namespace
