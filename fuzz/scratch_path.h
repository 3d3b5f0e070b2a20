// A per-process scratch file name for the targets that hand their input to a reader of files:
// in memory (/dev/shm) where there is one, else in /tmp.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

inline std::string FuzzScratchPath(const char* name) {
    struct stat info {};
    const bool memory = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode);
    return std::string(memory ? "/dev/shm/" : "/tmp/") + name + "." + std::to_string(getpid());
}
