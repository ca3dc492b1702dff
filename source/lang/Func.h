// Bound calls: a member function and the object it runs on, cloned onto the
// heap by whoever keeps them (Thread).
#pragma once

#include "lang/String.h"

namespace lang {

class FuncBase {
public:
    virtual void call() = 0;
    virtual FuncBase* clone() const = 0;
    virtual ~FuncBase() {}
};

// obj->fn()
template <class T>
class Func1 : public FuncBase {
public:
    using Method = void (T::*)();
    Func1(T* obj, Method fn) : m_obj(obj), m_fn(fn) {}
    void call() override { (m_obj->*m_fn)(); }
    FuncBase* clone() const override { return new Func1(*this); }

private:
    T* m_obj;
    Method m_fn;
};

// obj->fn(arg), with a fresh copy of arg on every call. A is the parameter
// type of the method: String (the default) or const String&.
template <class T, class A = String>
class Func2 : public FuncBase {
public:
    using Method = void (T::*)(A);
    Func2(T* obj, Method fn, const String& arg) : m_obj(obj), m_fn(fn), m_arg(arg) {}
    void call() override {
        String copy(m_arg);
        (m_obj->*m_fn)(copy);
    }
    FuncBase* clone() const override { return new Func2(*this); }

private:
    T* m_obj;
    Method m_fn;
    String m_arg;
};

} // namespace lang
