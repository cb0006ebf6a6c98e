/* Starts a program with O_NONBLOCK set on its standard input, as a parent process may
 * leave it:
 *
 *   nonblocking_stdin program [argument...] */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fputs("usage: nonblocking_stdin program [argument...]\n", stderr);
        return 2;
    }
    const int flags = fcntl(STDIN_FILENO, F_GETFL);
    if (flags < 0 || fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK) < 0) {
        perror("fcntl");
        return 2;
    }
    execv(argv[1], argv + 1);
    perror("execv");
    return 127;
}
