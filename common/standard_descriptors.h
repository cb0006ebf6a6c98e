// Descriptors 0, 1 and 2 are the standard streams by convention: one that a parent left
// closed would be taken by the next file opened, and whatever is written to the stream
// would go into that file (a joystick, a FIFO, a pipe posing as the keyboard).
#pragma once

namespace suite {

// Puts /dev/null, opened with `access_mode` (O_RDONLY or O_RDWR), in place of each closed
// standard descriptor and leaves the open ones alone. False when /dev/null could not be
// put in place, with the rest as they were found or occupied.
[[nodiscard]] bool occupy_closed_standard_descriptors(int access_mode);

}  // namespace suite
