// Something that can end the clock's sleep early (keyboard input, joystick records, a
// signal's note), as the devices offer it to the real clock. Only interfaces: the
// devices implement them and the clock polls them, and neither need know the other.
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

// A wake source that wants to know whether the last wait watched its descriptor and
// nothing came, so that it can leave out the read that would find nothing either.
class QuietWatchListener {
  public:
    virtual ~QuietWatchListener() = default;
    // After every wait that polled: `quiet` is false where the descriptor was readable
    // or a signal cut the wait short.
    virtual void watched(bool quiet) = 0;
};

}  // namespace joydemo
