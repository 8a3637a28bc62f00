#include "drawing_libraries.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

namespace platform::late {
namespace {

// The names the system loader knows the libraries by (their ABI versions).
const char* FileOf(Library library) {
    switch (library) {
    case Library::Cairo:
        return "libcairo.so.2";
    case Library::FreeType:
        return "libfreetype.so.6";
    case Library::Fontconfig:
        return "libfontconfig.so.1";
    case Library::HarfBuzz:
        return "libharfbuzz.so.0";
    case Library::FriBidi:
        return "libfribidi.so.0";
    case Library::Icu:
        return "libicuuc.so." U_ICU_VERSION_SHORT;
    }
    return nullptr;
}

constexpr int kLibraries = 6;

// Loaded once and kept for the life of the process, as a linked library is:
// the addresses handed out stay valid.
void* Handle(Library library) {
    static std::once_flag once[kLibraries];
    static void* handles[kLibraries];
    const int i = static_cast<int>(library);
    std::call_once(once[i], [&] { handles[i] = ::dlopen(FileOf(library), RTLD_NOW | RTLD_LOCAL); });
    return handles[i];
}

} // namespace

void* Find(Library library, const char* name) {
    void* handle = Handle(library);
    return handle ? ::dlsym(handle, name) : nullptr;
}

void* Resolve(Library library, const char* name) {
    if (void* address = Find(library, name))
        return address;
    const char* why = ::dlerror();
    std::fprintf(stderr, "platform: cannot call %s in %s: %s\n", name, FileOf(library),
                 why ? why : "not found");
    std::abort();
}

} // namespace platform::late
