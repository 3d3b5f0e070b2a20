// open and open64 of the test program, defined ahead of the C library's so that the opens of
// the libraries it loads come here too; each calls the C library's own.
// Both names are defined here, so neither may stand for the other (as _FILE_OFFSET_BITS makes
// open stand for open64), nor be an inline wrapper (as _FORTIFY_SOURCE makes it).
#undef _FILE_OFFSET_BITS
#undef _FORTIFY_SOURCE
#include "tests/unit/name_swap.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>

#include <mutex>

namespace {

struct Swap {
    std::mutex lock;
    std::string path;
    std::string replacement;
    bool armed = false;
    int opens = 0;
};

Swap& TheSwap() {
    static Swap swap;
    return swap;
}

void AfterOpen(const char* path, int fd) {
    Swap& swap = TheSwap();
    std::lock_guard<std::mutex> hold(swap.lock);
    if (path == nullptr || swap.path.empty() || swap.path != path) return;
    ++swap.opens;
    if (swap.armed && fd >= 0) {
        swap.armed = false;
        rename(swap.replacement.c_str(), swap.path.c_str());
    }
}

using OpenCall = int (*)(const char*, int, ...);

OpenCall Next(const char* name) {
    return reinterpret_cast<OpenCall>(dlsym(RTLD_NEXT, name));
}

mode_t ModeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t)
                                                                      : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    static const OpenCall next = Next("open");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    const int fd = next(path, flags, mode);
    AfterOpen(path, fd);
    return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
    static const OpenCall next = Next("open64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    const int fd = next(path, flags, mode);
    AfterOpen(path, fd);
    return fd;
}

namespace testing_support {

void SwapAfterNextOpen(const std::string& path, const std::string& replacement) {
    Swap& swap = TheSwap();
    std::lock_guard<std::mutex> hold(swap.lock);
    swap.path = path;
    swap.replacement = replacement;
    swap.armed = true;
    swap.opens = 0;
}

int OpensOfSwappedName() {
    Swap& swap = TheSwap();
    std::lock_guard<std::mutex> hold(swap.lock);
    return swap.opens;
}

}  // namespace testing_support
