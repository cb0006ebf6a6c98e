// The console's input seen one byte at a time, so that the scan cannot take its path over
// the ready block: the reference for that path, in the tests and the fuzzer alike.
#pragma once

#include "exercises/console/input.h"

namespace console {

class OneByteAtATime {
  public:
    explicit OneByteAtATime(Input& input) : input_(input) {}
    int peek() { return input_.peek(); }
    void advance() { input_.advance(); }

  private:
    Input& input_;
};

}  // namespace console
