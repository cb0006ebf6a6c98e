/*
 * Checks how recordings are parsed, split into timed batches, written and loaded back. The tests
 * of parsing and batching build js_event records in memory and pass their bytes to
 * parse_recording, then walk a good result with BatchCursor. The others use real paths, mostly in
 * a temporary directory, with RecordingWriter and load_recording. Refusals are told by the kind of
 * exception or by its text, and where a fault has an offset, that is compared too.
 */
#include "joypad/recording.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/temporary_directory.h"

namespace joypad {
namespace {

namespace fs = std::filesystem;

// A recording is the raw memory of its records, so one copy gives the bytes a file would hold, 8
// for each event.
std::vector<unsigned char> records(const std::vector<js_event>& events) {
    std::vector<unsigned char> bytes(events.size() * sizeof(js_event));
    std::memcpy(bytes.data(), events.data(), bytes.size());
    return bytes;
}

std::vector<RecordBatch> batches_of(const Recording& recording) {
    std::vector<RecordBatch> batches;
    // The cursor only views the recording's bytes, so the recording must outlive it; the batches
    // hold offsets and need no such care.
    BatchCursor cursor(recording);
    while (const std::optional<RecordBatch> batch = cursor.next()) {
        batches.push_back(*batch);
    }
    return batches;
}

js_event axis(std::uint32_t time, std::int16_t value) {
    return {.time = time, .value = value, .type = JS_EVENT_AXIS, .number = 0};
}

// Times 5000, 5000, 5250, 5250 and 6000 make three batches, due 0, 250 and 1000 ms after the first
// record. The first two hold two records each, 16 bytes, so the second begins at byte 16. The
// JS_EVENT_INIT flag does not make a type unknown.
TEST(Recording, RecordsFallDueFromTheFirstAndGoTogetherWhenTheyShareATime) {
    auto parsed = parse_recording(
        records({{.time = 5000, .value = 0, .type = JS_EVENT_AXIS | JS_EVENT_INIT, .number = 0},
                 {.time = 5000, .value = 0, .type = JS_EVENT_BUTTON | JS_EVENT_INIT, .number = 0},
                 axis(5250, -32767),
                 axis(5250, 32767),
                 axis(6000, 0)}));
    ASSERT_TRUE(std::holds_alternative<Recording>(parsed));
    const auto& recording = std::get<Recording>(parsed);
    const std::vector<RecordBatch> batches = batches_of(recording);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].due.count(), 0);
    EXPECT_EQ(recording.records(batches[0]).size(), 16u);
    EXPECT_EQ(batches[1].due.count(), 250);
    EXPECT_EQ(batches[1].first_byte, 16u);
    EXPECT_EQ(batches[2].due.count(), 1000);
    EXPECT_EQ(recording.records(batches[2]).size(), 8u);
}

TEST(Recording, TheKernelsCounterMayWrap) {
    auto parsed = parse_recording(records({axis(0xFFFF'FF00u, 1), axis(0x100u, 2)}));
    ASSERT_TRUE(std::holds_alternative<Recording>(parsed));
    const std::vector<RecordBatch> batches = batches_of(std::get<Recording>(parsed));
    ASSERT_EQ(batches.size(), 2u);
    // In 32-bit unsigned arithmetic 0x100 - 0xFFFFFF00 is 0x200, so the step across the wrap is
    // 512 ms forward.
    EXPECT_EQ(batches[1].due.count(), 0x200);
}

TEST(Recording, ABrokenFileIsNamedAtItsFirstFault) {
    std::vector<unsigned char> cut = records({axis(0, 1), axis(10, 2)});
    // One whole record and 5 bytes of the second, so the fault lies at offset 8, where the partial
    // record begins.
    cut.resize(13);
    std::vector<unsigned char> strange = records({axis(0, 1), axis(10, 2), axis(20, 3)});
    // The third record begins at byte 16 and its type follows 4 bytes of time and 2 of value. With
    // 0x04 there it is neither a button nor an axis.
    strange[16 + 6] = 0x04;
    const struct {
        std::string name;
        std::vector<unsigned char> bytes;
        std::size_t offset;
        std::string says;
    } cases[] = {
        {"empty", {}, 0, "no records"},
        {"cut short", cut, 8, "part of a record (5 of 8 bytes)"},
        {"backwards", records({axis(100, 1), axis(300, 2), axis(200, 3)}), 16,
         "back in time (200 ms after 300 ms)"},
        {"unknown type", strange, 16, "no joystick record (type 4)"},
    };
    for (const auto& [name, bytes, offset, says] : cases) {
        auto parsed = parse_recording(bytes);
        ASSERT_TRUE(std::holds_alternative<RecordingFault>(parsed)) << name;
        const auto& fault = std::get<RecordingFault>(parsed);
        EXPECT_EQ(fault.offset, offset) << name;
        EXPECT_NE(fault.what.find(says), std::string::npos) << name << ": " << fault.what;
    }
}

TEST(Recording, WrittenAndLoadedBackAsTheSameBytes) {
    const test_support::TemporaryDirectory temporary;
    const fs::path& directory = temporary.path();
    const std::string path = (directory / "session.js").string();
    const std::vector<unsigned char> bytes = records({axis(7, 1), axis(9, -1)});
    {
        RecordingWriter writer(path);
        // Two writes through one writer must follow each other in the file, not replace one
        // another.
        writer.write(std::span(bytes).first(8));
        writer.write(std::span(bytes).subspan(8));
    }
    EXPECT_EQ(load_recording(path).bytes, bytes);

    // A symbolic link planted where the recording goes is not followed.
    const std::string link = (directory / "link.js").string();
    // The target does not exist, so an open that followed the link could create it; the check
    // below shows that none did.
    fs::create_symlink(directory / "elsewhere", link);
    EXPECT_THROW(RecordingWriter{link}, std::runtime_error);
    EXPECT_FALSE(fs::exists(directory / "elsewhere"));

    // One byte after two whole records: the partial record begins at 16, the offset the message
    // must name.
    std::ofstream(path, std::ios::app) << "x";
    try {
        load_recording(path);
        ADD_FAILURE() << "a cut recording was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("at offset 16"), std::string::npos)
            << error.what();
    }
    EXPECT_THROW(load_recording((directory / "missing").string()), std::runtime_error);
}

TEST(Recording, TheWriterTakesARegularFileOnlyAndNeverWaitsInOpen) {
    const test_support::TemporaryDirectory temporary;
    const std::string fifo = temporary.in("fifo.js");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string refusal = " is not a regular file; --record writes only into one";
    const auto refused = [](const std::string& path) -> std::string {
        try {
            RecordingWriter writer(path);
        } catch (const std::system_error& error) {
            return std::string("system error: ") + error.what();
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "taken";
    };
    // A FIFO nobody reads would have held open until a reader came.
    EXPECT_EQ(refused(fifo), fifo + refusal);
    // With a reader there the writer's open succeeds instead of giving ENXIO, so the refusal must
    // now come from the file type found on the open descriptor. O_NONBLOCK lets this open return
    // although nobody writes.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(refused(fifo), fifo + refusal);
    ::close(reader);
    EXPECT_EQ(refused("/dev/null"), "/dev/null" + refusal);
    // A refused path is left in place: the writer removes only a file it made itself.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
}  // namespace joypad
