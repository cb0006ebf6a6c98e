// The one rule for a FIFO or a regular file that a stick is read from or written to, for
// joydemo, which reads it, and joypad, which writes it, alike: at a path in /tmp anyone
// may create it first, and whoever may write into it moves the stick.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace suite {

enum class StickFileFault {
    none,
    foreign_owner,       // neither the user's own nor root's
    writable_by_others,  // the group or others may write into it (chmod go-w fixes it)
};

// What `status` (of the opened descriptor: the path may have been swapped since it was
// looked at) shows wrong with a stick's FIFO or file for `user`. Root's files are
// trusted as the system's are. The group counts as others even when it is the user's
// own private group (umask 002): the program cannot tell who is in a group or who joins
// it later. A device node is the system's business and not judged here.
inline StickFileFault stick_file_fault(const struct stat& status, uid_t user) {
    if (status.st_uid != user && status.st_uid != 0) {
        return StickFileFault::foreign_owner;
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return StickFileFault::writable_by_others;
    }
    return StickFileFault::none;
}

}  // namespace suite
