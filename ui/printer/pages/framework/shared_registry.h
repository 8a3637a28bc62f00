// Objects that several page handlers hold at once, counted: the last Release
// destroys the object and clears the caller's pointer. Two process-wide
// registries, each under its own lock, since sheets on several threads use
// them: the settings stores (destroyed through their virtual destructor) and
// plain memory blocks (freed).
#pragma once

#include <cstdlib>
#include <map>
#include <mutex>

#include "cfgfile/settings_store.h"

template <class T, void (*Destroy)(T*)> class SharedRegistry {
public:
    SharedRegistry() = default;
    // Objects still held when the registry goes are destroyed with it.
    ~SharedRegistry() {
        for (auto& [object, count] : counts_) {
            Destroy(object);
        }
    }
    SharedRegistry(const SharedRegistry&) = delete;
    SharedRegistry& operator=(const SharedRegistry&) = delete;

    void Register(T* object) {
        if (object == nullptr) {
            return;
        }
        std::lock_guard<std::mutex> hold(lock_);
        ++counts_[object];
    }

    // Counts down; at 0 the entry goes, the object is destroyed and `object`
    // becomes null. An object never registered is left alone.
    void Release(T*& object) {
        if (object == nullptr) {
            return;
        }
        {
            std::lock_guard<std::mutex> hold(lock_);
            auto found = counts_.find(object);
            if (found == counts_.end() || --found->second > 0) {
                return;
            }
            counts_.erase(found);
        }
        Destroy(object);
        object = nullptr;
    }

    int Count(const T* object) {
        std::lock_guard<std::mutex> hold(lock_);
        auto found = counts_.find(const_cast<T*>(object));
        return found != counts_.end() ? found->second : 0;
    }

private:
    std::mutex lock_;
    std::map<T*, int> counts_;
};

inline void DeleteStore(printprops::CSettingStore* store) { delete store; }
inline void FreeBlock(void* block) { std::free(block); }

using StoreRegistry = SharedRegistry<printprops::CSettingStore, DeleteStore>;
using BlockRegistry = SharedRegistry<void, FreeBlock>;

StoreRegistry& SharedStores();
BlockRegistry& SharedBlocks();
// Frees both registries with what they still hold (the library's detach).
void FreeSharedRegistries();
