#pragma once

// The host's Linux support library, through which every file is opened, locked and closed.

#include <fcntl.h>

extern "C" {

// As open, with every flag given: a descriptor, or -1 with errno set. The path may be one under /proc/self/fd.
int LinuxExOpen(const char* path, int flags, int mode);

// Also releases every lock taken through the descriptor.
int LinuxExClose(int fd);

// As fcntl with F_SETLK or F_SETLKW: 0, or anything else with errno set. Which holders conflict is the host's choice.
int LinuxExRangeLock(int fd, int command, struct flock* lock);
}
