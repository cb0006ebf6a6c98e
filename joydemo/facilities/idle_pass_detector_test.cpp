/*
 * Feeds tables of passes to an IdlePassDetector and checks after each pass whether it is reported
 * as a repetition. A pass goes in as the loop would deliver it: activity if there was some, then
 * its reads in order, then the sample that ends it. What is expected of a pass depends on the
 * passes before it in the same case.
 */
#include "joydemo/facilities/idle_pass_detector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace joydemo {
namespace {

// One call of note_read. Both members count for the comparison, so the same result from another
// source makes a different pass.
struct Read {
    std::uint32_t what;
    std::int16_t result;
};

// One pass of the loop, and whether it ends as a repetition of the one before it.
struct Pass {
    bool active;
    std::vector<Read> reads;
    JoystickState sample;
    bool repeats;
};

// The passes of a case run in order through one detector, so adding or removing one shifts the
// expectations of those after it.
struct Case {
    const char* name;
    std::vector<Pass> passes;
};

// The other two states each differ from this one in a single place, axis 0 or the first button, so
// a case shows that either alone breaks the repetition.
const JoystickState centre{{128, 128, 0, 0}, {}};
const JoystickState right{{250, 128, 0, 0}, {}};
const JoystickState pressed{{128, 128, 0, 0}, {true, false, false, false}};

// Reads as the figure loop makes them: axis 1, then button A 1 (codes from 0x100 up).
const std::vector<Read> loop_reads{{1, 128}, {0x101, 0}};

TEST(IdlePassDetector, APassRepeatsOnlyAfterTwoIdlePassesThatReadAndSampledTheSame) {
    // A change costs one pass: the first pass that differs gives false, and the next one like it
    // gives true. Activity costs two, because end_pass looks at the flags of both passes; with
    // pass 4 active, pass 5 fails as well and pass 6 is the first to repeat. The start counts as
    // activity, so passes 1 and 2 give false in every case.
    const std::vector<Case> cases = {
        {"the first pass counts as active, so the third is the first to repeat",
         {{false, loop_reads, centre, false},
          {false, loop_reads, centre, false},
          {false, loop_reads, centre, true},
          {false, loop_reads, centre, true}}},
        {"activity in a pass ends the run for it and the pass after it",
         {{false, loop_reads, centre, false},
          {false, loop_reads, centre, false},
          {false, loop_reads, centre, true},
          {true, loop_reads, centre, false},
          {false, loop_reads, centre, false},
          {false, loop_reads, centre, true}}},
        {"a read that gives something else",
         {{false, loop_reads, centre, false},
          {false, {{1, 128}, {0x101, 0}}, centre, false},
          {false, {{1, 128}, {0x101, -1}}, centre, false},
          {false, {{1, 128}, {0x101, -1}}, centre, true}}},
        {"the same reads in another order",
         {{false, {{1, 128}, {0x101, 0}}, centre, false},
          {false, {{1, 128}, {0x101, 0}}, centre, false},
          {false, {{0x101, 0}, {1, 128}}, centre, false},
          {false, {{0x101, 0}, {1, 128}}, centre, true}}},
        {"one read more",
         {{false, loop_reads, centre, false},
          {false, loop_reads, centre, false},
          {false, {{1, 128}, {0x101, 0}, {0x101, 0}}, centre, false}}},
        {"the same result from something else read",
         {{false, {{1, 0}}, centre, false},
          {false, {{1, 0}}, centre, false},
          {false, {{0x101, 0}}, centre, false}}},
        {"passes without reads repeat each other, not a pass with reads",
         {{false, {}, centre, false},
          {false, {}, centre, false},
          {false, {}, centre, true},
          {false, loop_reads, centre, false}}},
        {"another sample, by an axis or a button",
         {{false, loop_reads, centre, false},
          {false, loop_reads, centre, false},
          {false, loop_reads, right, false},
          {false, loop_reads, right, true},
          {false, loop_reads, pressed, false},
          {false, loop_reads, pressed, true}}},
    };
    for (const Case& c : cases) {
        // A new detector for each case brings back the active start; a shared one would compare a
        // case's first pass with the last of the case before.
        IdlePassDetector detector;
        for (std::size_t index = 0; index < c.passes.size(); ++index) {
            const Pass& pass = c.passes[index];
            if (pass.active) {
                detector.note_activity();
            }
            for (const Read& read : pass.reads) {
                detector.note_read(read.what, read.result);
            }
            // Has to come after the activity and the reads, since end_pass judges what was
            // gathered and then clears it for the next pass.
            EXPECT_EQ(detector.end_pass(pass.sample), pass.repeats)
                << c.name << ", pass " << index + 1;
        }
    }
}

}  // namespace
}  // namespace joydemo
