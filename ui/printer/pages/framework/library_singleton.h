// A process-wide object of the plug-in, made on first use and freed when the
// library detaches: unloading the library then leaks nothing, and a later
// load makes the object anew. Constant-initialized, so it is usable from any
// static constructor.
#pragma once

#include <mutex>

template <class T> class LibrarySingleton {
public:
    T& Get() {
        std::lock_guard<std::mutex> hold(lock_);
        if (object_ == nullptr) {
            object_ = new T;
        }
        return *object_;
    }

    // Only while no thread uses the object any more (the library's detach).
    void Free() {
        T* old = nullptr;
        {
            std::lock_guard<std::mutex> hold(lock_);
            old = object_;
            object_ = nullptr;
        }
        delete old;
    }

private:
    std::mutex lock_;
    T* object_ = nullptr;
};
