// Reading and printing real numbers side by side with glibc's strtof and
// snprintf("%.2f") on the same inputs. Each iteration handles every input once.
//
// One case works on whole processes: arithdemo, a plain read + strtof C program and the
// floor of 512-byte reads that do nothing, run in turn on the same 100 MB of digits
// from a file. arithdemo reads that file ahead in large blocks; the floor is what the
// 512-byte reads of a pipe cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "exercises/console/input.h"
#include "exercises/console/two_decimals.h"
#include "exercises/real_numbers/real_reader.h"
#include "exercises/real_numbers/real_scan.h"
#include "exercises/real_numbers/real_value.h"

namespace {

// Answers as users type them, and a few that reach the edges of single precision.
const std::string typed_numbers =
    "3 4 10 3 0.125 1 0.375 -0 5 +INF 2 1e39 1e-50 3.4028235e38 1e20 1e19 123.456 -7.25 "
    "0.001 42 3.14159265358979323846 2.718281828 1.26366425e+27 209.867752 -0.000123456789 "
    "65536 1e-45 9.99 100000 0.5 ";

int count_numbers(const std::string& text) {
    int count = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        count += text[i] == ' ' && text[i - 1] != ' ' ? 1 : 0;
    }
    return count;
}

const int typed_count = count_numbers(typed_numbers);

// A byte source over a plain text, as strtof sees its input.
class TextCursor {
  public:
    explicit TextCursor(std::string_view text) : text_(text) {}
    int peek() const {
        return position_ < text_.size() ? static_cast<unsigned char>(text_[position_]) : -1;
    }
    void advance() { position_ += position_ < text_.size() ? 1 : 0; }

  private:
    std::string_view text_;
    std::size_t position_ = 0;
};

void read_real_from_input(benchmark::State& state) {
    for (auto _ : state) {
        console::Input input(typed_numbers);
        float number = 0.0f;
        for (int i = 0; i < typed_count; ++i) {
            console::read_real(input, number);
            benchmark::DoNotOptimize(number);
        }
    }
    state.SetItemsProcessed(state.iterations() * typed_count);
}
BENCHMARK(read_real_from_input);

void read_real_from_text(benchmark::State& state) {
    for (auto _ : state) {
        TextCursor cursor(typed_numbers);
        for (int i = 0; i < typed_count; ++i) {
            const auto scanned = console::scan_real(cursor);
            float number = scanned ? console::real_value(*scanned) : 0.0f;
            benchmark::DoNotOptimize(number);
        }
    }
    state.SetItemsProcessed(state.iterations() * typed_count);
}
BENCHMARK(read_real_from_text);

void glibc_strtof(benchmark::State& state) {
    for (auto _ : state) {
        const char* position = typed_numbers.c_str();
        for (int i = 0; i < typed_count; ++i) {
            char* end = nullptr;
            float number = std::strtof(position, &end);
            benchmark::DoNotOptimize(number);
            position = end;
        }
    }
    state.SetItemsProcessed(state.iterations() * typed_count);
}
BENCHMARK(glibc_strtof);

// One number of two million digits: its digits after the 18th are only counted.
const std::string long_number =
    "0." + std::string(1'000'000, '3') + std::string(1'000'000, '7') + "e1 ";

void read_real_long_number(benchmark::State& state) {
    for (auto _ : state) {
        console::Input input(long_number);
        float number = 0.0f;
        console::read_real(input, number);
        benchmark::DoNotOptimize(number);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(long_number.size()));
}
BENCHMARK(read_real_long_number);

void read_real_long_number_from_text(benchmark::State& state) {
    for (auto _ : state) {
        TextCursor cursor(long_number);
        const auto scanned = console::scan_real(cursor);
        float number = scanned ? console::real_value(*scanned) : 0.0f;
        benchmark::DoNotOptimize(number);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(long_number.size()));
}
BENCHMARK(read_real_long_number_from_text);

void glibc_strtof_long_number(benchmark::State& state) {
    for (auto _ : state) {
        float number = std::strtof(long_number.c_str(), nullptr);
        benchmark::DoNotOptimize(number);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(long_number.size()));
}
BENCHMARK(glibc_strtof_long_number);

// Results as arithdemo prints them: sums, differences, products and quotients of typed
// numbers, and the extremes of the wide layouts.
std::vector<double> printed_values() {
    std::vector<double> values = {
        7.0,  -1.0, 12.0,       0.75, 10.0 / 3.0, 1.125, 0.125, -0.0, static_cast<double>(FLT_MAX),
        1e39, 1e40, 1e20 * 1e19};
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> ordinary(-1000.0, 1000.0);
    while (values.size() < 64) {
        values.push_back(ordinary(random));
    }
    return values;
}

const std::vector<double> values_to_print = printed_values();

void format_two_decimals(benchmark::State& state) {
    std::array<char, console::two_decimals_capacity> text{};
    for (auto _ : state) {
        for (const double value : values_to_print) {
            benchmark::DoNotOptimize(console::format_two_decimals(value, text));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values_to_print.size()));
}
BENCHMARK(format_two_decimals);

void glibc_snprintf_two_decimals(benchmark::State& state) {
    std::array<char, 512> text{};
    for (auto _ : state) {
        for (const double value : values_to_print) {
            benchmark::DoNotOptimize(std::snprintf(text.data(), text.size(), "%.2f", value));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values_to_print.size()));
}
BENCHMARK(glibc_snprintf_two_decimals);

#if defined(ARITHDEMO_PROGRAM) && defined(READ_STRTOF_PROGRAM) && \
    defined(READ_BLOCKS_FLOOR_PROGRAM) && defined(PEAK_RSS_PROBE)

// "0." and 100 MB of digits, then a second number: one long real as arithdemo's first
// answer. The file is unlinked at once; its descriptor is rewound for every run.
int digits_file() {
    static const int descriptor = [] {
        char path[] = "/tmp/real-numbers-digits-XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0) {
            std::perror("mkstemp");
            std::exit(1);
        }
        unlink(path);
        std::string block;
        while (block.size() < 1'000'000) {
            block += "3141592653";
        }
        bool written = write(fd, "0.", 2) == 2;
        for (int i = 0; i < 100 && written; ++i) {
            written = write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
        }
        if (!written || write(fd, "\n2\n", 3) != 3) {
            std::perror("write");
            std::exit(1);
        }
        return fd;
    }();
    return descriptor;
}

struct ProcessRun {
    double wall_s = 0;
    double cpu_s = 0;  // user and system time of the program
    long peak_kb = 0;
};

// Runs `program` with the digits on standard input and its output on /dev/null, through
// the probe: a child forked from this process would count this process's pages too.
ProcessRun run_on_digits(const char* program) {
    const int input = digits_file();
    lseek(input, 0, SEEK_SET);
    int report[2] = {-1, -1};
    if (pipe(report) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0 ||
            dup2(report[1], 3) < 0) {
            _exit(127);
        }
        execl(PEAK_RSS_PROBE, PEAK_RSS_PROBE, program, nullptr);
        _exit(127);
    }
    close(report[1]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    std::array<char, 64> text{};
    const ssize_t length = read(report[0], text.data(), text.size() - 1);
    close(report[0]);
    ProcessRun run;
    // The probe's one line, "peak_rss_kb=<n>".
    constexpr std::string_view report_prefix = "peak_rss_kb=";
    const std::string_view line(text.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !line.starts_with(report_prefix) ||
        std::from_chars(line.data() + report_prefix.size(), line.data() + line.size(), run.peak_kb)
                .ec != std::errc{}) {
        std::fprintf(stderr, "%s failed\n", program);
        std::exit(1);
    }
    run.wall_s = std::chrono::duration<double>(end - begin).count();
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    run.cpu_s = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void arithdemo_against_read_strtof_on_100_mb(benchmark::State& state) {
    std::vector<double> arithdemo_wall;
    std::vector<double> baseline_wall;
    std::vector<double> floor_wall;
    std::vector<double> arithdemo_cpu;
    std::vector<double> baseline_cpu;
    std::vector<double> floor_cpu;
    long arithdemo_kb = 0;
    long baseline_kb = 0;
    digits_file();
    for (auto _ : state) {
        const ProcessRun arithdemo = run_on_digits(ARITHDEMO_PROGRAM);
        const ProcessRun baseline = run_on_digits(READ_STRTOF_PROGRAM);
        const ProcessRun floor = run_on_digits(READ_BLOCKS_FLOOR_PROGRAM);
        arithdemo_wall.push_back(arithdemo.wall_s);
        baseline_wall.push_back(baseline.wall_s);
        floor_wall.push_back(floor.wall_s);
        arithdemo_cpu.push_back(arithdemo.cpu_s);
        baseline_cpu.push_back(baseline.cpu_s);
        floor_cpu.push_back(floor.cpu_s);
        arithdemo_kb = std::max(arithdemo_kb, arithdemo.peak_kb);
        baseline_kb = std::max(baseline_kb, baseline.peak_kb);
    }
    state.counters["arithdemo_s"] = median(arithdemo_wall);
    state.counters["read_strtof_s"] = median(baseline_wall);
    state.counters["wall_ratio"] = median(arithdemo_wall) / median(baseline_wall);
    state.counters["cpu_ratio"] = median(arithdemo_cpu) / median(baseline_cpu);
    // The same two ratios for the floor: what the 512-byte reads alone cost against
    // read + strtof.
    state.counters["floor_wall_ratio"] = median(floor_wall) / median(baseline_wall);
    state.counters["floor_cpu_ratio"] = median(floor_cpu) / median(baseline_cpu);
    state.counters["arithdemo_kB"] = static_cast<double>(arithdemo_kb);
    state.counters["read_strtof_kB"] = static_cast<double>(baseline_kb);
}
BENCHMARK(arithdemo_against_read_strtof_on_100_mb)->Iterations(11)->Unit(benchmark::kMillisecond);

#endif

}  // namespace

BENCHMARK_MAIN();
