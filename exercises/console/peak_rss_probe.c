/* Runs a program and reports its peak resident set size on standard error as
 * "peak_rss_kb=<n>", then exits with the program's status.
 *
 * A child's peak counts the pages of the process it was forked from, exec or not; a
 * test process that holds 100 MB of input would be measured instead of the program. This
 * probe is small, so the program forked from it is measured by itself. */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
    fprintf(stderr, "peak_rss_kb=%ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
