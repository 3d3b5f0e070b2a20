// A per-process scratch file name for the targets that hand their input to a reader of files:
// in memory (/dev/shm) where there is one, else in /tmp; and the input written there.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_check.h"

inline std::string FuzzScratchPath(const char* name) {
    struct stat info {};
    const bool memory = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode);
    return std::string(memory ? "/dev/shm/" : "/tmp/") + name + "." + std::to_string(getpid());
}

// The input's bytes as the whole of the file at `path`.
inline void WriteScratchFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
    FUZZ_CHECK(std::fclose(file) == 0);
}
