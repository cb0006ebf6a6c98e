// Something that can end the clock's sleep early: keyboard input, a signal's note.
#pragma once

namespace joydemo {

class WakeSource {
  public:
    virtual ~WakeSource() = default;
    // The descriptor to watch for reading, or -1 while there is nothing to watch.
    virtual int wake_fd() const = 0;
    // Called when the descriptor became readable; must take what is there, or the next
    // sleep would end at once again.
    virtual void on_wake() = 0;
};

}  // namespace joydemo
