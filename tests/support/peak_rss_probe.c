/* Runs a program and reports its peak resident set size as "peak_rss_kb=<n>" on
 * descriptor 3, then ends the way the program ended (the same exit status, or the same
 * signal).
 *
 * A child's peak counts the pages of the process it was forked from, exec or not: a
 * test process that holds 100 MB of input would be measured instead of the program.
 * This probe is small, so the program forked from it is measured by itself. */
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

enum { report_descriptor = 3 };

int main(int argc, char** argv) {
    if (argc < 2) {
        fputs("usage: peak_rss_probe program [argument...]\n", stderr);
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) {
        perror("fork");
        return 2;
    }
    if (child == 0) {
        close(report_descriptor);
        execv(argv[1], argv + 1);
        perror("execv");
        _exit(127);
    }
    int status = 0;
    struct rusage usage = {0};
    if (wait4(child, &status, 0, &usage) != child) {
        perror("wait4");
        return 2;
    }
    dprintf(report_descriptor, "peak_rss_kb=%ld\n", usage.ru_maxrss);
    close(report_descriptor);
    if (WIFSIGNALED(status)) {
        const struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
