// Compares the start-up cost of sumdemo with a plain C program that prints the same
// bytes: both are started many times, alternately so that the machine's noise falls on
// both alike, and the median wall time of a run and the peak memory of each are shown
// with their ratios.
//
//   start_up_bench <sumdemo> <baseline> [runs]
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Starts `program` with standard output on /dev/null; when `traced`, it stops before its
// exit so that its peak memory can still be read.
pid_t start(const char* program, bool traced) {
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, STDOUT_FILENO) < 0) {
            _exit(127);
        }
        close(null);
        if (traced) {
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            raise(SIGSTOP);
        }
        char* const argv[] = {const_cast<char*>(program), nullptr};
        execv(program, argv);
        _exit(127);
    }
    return child;
}

// Takes the figure of a "VmHWM:   <n> kB" line of /proc/<pid>/status into `peak_kb`;
// leaves it alone for any other line.
void read_peak_kb(std::string_view line, long& peak_kb) {
    constexpr std::string_view name = "VmHWM:";
    if (!line.starts_with(name)) {
        return;
    }
    line.remove_prefix(std::min(line.find_first_not_of(" \t", name.size()), line.size()));
    long value = 0;
    if (std::from_chars(line.data(), line.data() + line.size(), value).ec == std::errc{}) {
        peak_kb = value;
    }
}

bool ended_well(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double run_once_us(const char* program) {
    const auto begin = Clock::now();
    int status = 0;
    waitpid(start(program, false), &status, 0);
    const auto end = Clock::now();
    if (!ended_well(status)) {
        std::fprintf(stderr, "%s failed\n", program);
        std::exit(1);
    }
    return std::chrono::duration<double, std::micro>(end - begin).count();
}

// The peak resident set of the program's own memory, read at its exit stop. The
// parent's wait4 figure would count the pages of this process, which the child carried
// over the fork.
long peak_rss_kb(const char* program) {
    const pid_t child = start(program, true);
    int status = 0;
    waitpid(child, &status, 0);  // the stop before exec
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT);
    ptrace(PTRACE_CONT, child, nullptr, nullptr);
    long peak_kb = -1;
    while (waitpid(child, &status, 0) == child && !WIFEXITED(status) && !WIFSIGNALED(status)) {
        if (WIFSTOPPED(status) && (status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            const std::string path = "/proc/" + std::to_string(child) + "/status";
            if (FILE* file = std::fopen(path.c_str(), "r")) {
                char line[256] = {};
                while (std::fgets(line, sizeof line, file) != nullptr) {
                    read_peak_kb(line, peak_kb);
                }
                std::fclose(file);
            }
        }
        const int signal_to_pass =
            WIFSTOPPED(status) && WSTOPSIG(status) != SIGTRAP ? WSTOPSIG(status) : 0;
        // ptrace takes the signal to pass on in its pointer argument.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(signal_to_pass));
    }
    return peak_kb;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <sumdemo> <baseline> [runs]\n", argv[0]);
        return 2;
    }
    const char* sumdemo = argv[1];
    const char* baseline = argv[2];
    int runs = 2000;
    if (argc > 3) {
        const std::string_view count = argv[3];
        const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), runs);
        // No run would leave no median to show.
        if (error != std::errc{} || end != count.data() + count.size() || runs < 1) {
            std::fprintf(stderr, "%s: runs must be a whole number from 1: %s\n", argv[0], argv[3]);
            return 2;
        }
    }

    std::vector<double> sumdemo_us;
    std::vector<double> baseline_us;
    for (int i = 0; i < runs; ++i) {
        sumdemo_us.push_back(run_once_us(sumdemo));
        baseline_us.push_back(run_once_us(baseline));
    }
    const long sumdemo_kb = peak_rss_kb(sumdemo);
    const long baseline_kb = peak_rss_kb(baseline);

    const double sumdemo_median = median(sumdemo_us);
    const double baseline_median = median(baseline_us);
    std::printf("runs each:          %d (alternating)\n", runs);
    std::printf("median wall time:   sumdemo %.1f us, C stdio %.1f us, ratio %.3f (goal <= 1.2)\n",
                sumdemo_median, baseline_median, sumdemo_median / baseline_median);
    std::printf("peak resident set:  sumdemo %ld kB, C stdio %ld kB, ratio %.3f (goal <= 1.5)\n",
                sumdemo_kb, baseline_kb,
                static_cast<double>(sumdemo_kb) / static_cast<double>(baseline_kb));
    return 0;
}
