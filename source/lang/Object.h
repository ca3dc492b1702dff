// Reference-counted base of every shared engine object, and its intrusive pointer.
#pragma once

namespace lang {

// Objects start with a count of 0 and become owned when the first Ptr takes them.
//
// Threads: the count is plain, not atomic, so only one thread, the owner's,
// may take or drop references to an object (copy, assign or destroy a Ptr to
// it). Another thread may use an object that the owner keeps alive, under the
// owner's lock, but never holds a Ptr of its own: the audio feeder mixes clips
// through the mixer's records, which it only moves, and parks finished records
// for the main thread to release; the capture thread writes into a record the
// input keeps; worker threads (version check, name lookup) make and drop their
// own objects, which no other thread sees. An atomic count would not make an
// object safe to use from two threads anyway, and every Ptr copy on the frame
// path (sprites, images, mixer records) would pay for it.
class Object {
public:
    Object() : m_refs(0) {}
    // A copy is a new object: it does not inherit the owners of the original.
    Object(const Object&) : m_refs(0) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() {}

    void addReference() { ++m_refs; }
    // Deletes the object when the last reference goes.
    void release() {
        if (--m_refs == 0)
            delete this;
    }
    int references() const { return m_refs; }

private:
    int m_refs;
};

template <class T>
class Ptr {
public:
    Ptr() : m_obj(nullptr) {}
    Ptr(T* obj) : m_obj(obj) {
        if (m_obj)
            m_obj->addReference();
    }
    Ptr(const Ptr& other) : m_obj(other.m_obj) {
        if (m_obj)
            m_obj->addReference();
    }
    template <class U>
    Ptr(const Ptr<U>& other) : m_obj(other.get()) {
        if (m_obj)
            m_obj->addReference();
    }
    Ptr(Ptr&& other) noexcept : m_obj(other.m_obj) { other.m_obj = nullptr; }
    ~Ptr() {
        if (m_obj)
            drop(m_obj);
    }

    Ptr& operator=(const Ptr& other) {
        reset(other.m_obj);
        return *this;
    }
    Ptr& operator=(T* obj) {
        reset(obj);
        return *this;
    }
    Ptr& operator=(Ptr&& other) noexcept {
        if (this != &other) {
            T* old = m_obj;
            m_obj = other.m_obj;
            other.m_obj = nullptr;
            if (old)
                drop(old);
        }
        return *this;
    }

    // Takes the new object before releasing the old one, so resetting to an
    // object the old one owns stays safe.
    void reset(T* obj = nullptr) {
        if (obj)
            obj->addReference();
        T* old = m_obj;
        m_obj = obj;
        if (old)
            drop(old);
    }

    T* get() const { return m_obj; }

private:
    // Qualified, so a class that declares a release() of its own (a Lua table
    // handle releases its registry reference) cannot hide the count.
    static void drop(T* obj) { obj->Object::release(); }

public:
    T* operator->() const { return m_obj; }
    T& operator*() const { return *m_obj; }
    explicit operator bool() const { return m_obj != nullptr; }

    template <class U>
    bool operator==(const Ptr<U>& o) const {
        return m_obj == o.get();
    }
    template <class U>
    bool operator!=(const Ptr<U>& o) const {
        return m_obj != o.get();
    }
    bool operator==(const T* o) const { return m_obj == o; }
    bool operator!=(const T* o) const { return m_obj != o; }
    bool operator==(decltype(nullptr)) const { return m_obj == nullptr; }
    bool operator!=(decltype(nullptr)) const { return m_obj != nullptr; }
    template <class U>
    bool operator<(const Ptr<U>& o) const {
        return m_obj < o.get();
    }

private:
    T* m_obj;
};

} // namespace lang
