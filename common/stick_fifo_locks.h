// The locks on a FIFO of stick records, for joypad and joydemo alike: one writer and one
// reader at a time. Two writers would mix their snapshots into records that mean
// nothing, and two readers would each take half of the records, so that neither sees a
// button let go. The writer holds an open file description lock (F_OFD_SETLK) on the
// first byte, which a write end may take; the reader an flock, which a read end may take.
// On Linux the two kinds never conflict with each other, so a joypad and the joydemo that
// reads it both hold theirs. Header only, on the C library alone.
#pragma once

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>

namespace suite {

// False with errno set (EAGAIN or EWOULDBLOCK: another writer has it) where the lock
// was not taken. `fd` must be open for writing.
inline bool lock_stick_fifo_writer(int fd) {
    struct flock first_byte {};
    first_byte.l_type = F_WRLCK;
    first_byte.l_whence = SEEK_SET;
    first_byte.l_start = 0;
    first_byte.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &first_byte) == 0;
}

// False with errno set (EWOULDBLOCK: another reader has it) where the lock was not taken.
inline bool lock_stick_fifo_reader(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Whether a lock that was not taken was refused because someone else holds it.
inline bool held_by_another(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EACCES;
}

}  // namespace suite
