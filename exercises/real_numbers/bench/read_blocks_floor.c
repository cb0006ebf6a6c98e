/* The floor under arithdemo's reading of a large file: standard input read in the same
 * 512-byte blocks and nothing done with them. No reader that keeps those blocks can
 * be faster. */
#include <errno.h>
#include <unistd.h>

int main(void) {
    char block[512];
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, block, sizeof block);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return 0;
        }
    }
}
