// Descriptors 0, 1 and 2 are the standard streams by convention: one that a parent left
// closed would be taken by the next file opened, and whatever is written to the stream
// would go into that file. For joypad that file is the FIFO, where its status text
// would read as joystick records.
#pragma once

namespace joypad {

// Puts /dev/null in place of each closed standard descriptor. False if that fails.
bool occupy_standard_descriptors();

}  // namespace joypad
