/* The yardstick for arithdemo's reading of a large input: a plain C program that reads
 * all of standard input with read() and takes its two numbers with strtof. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(void) {
    size_t capacity = (size_t)1 << 16;
    size_t length = 0;
    char* text = malloc(capacity + 1);
    if (text == NULL) {
        return 1;
    }
    for (;;) {
        if (length == capacity) {
            capacity *= 2;
            char* const larger = realloc(text, capacity + 1);
            if (larger == NULL) {
                return 1;
            }
            text = larger;
        }
        const ssize_t count = read(STDIN_FILENO, text + length, capacity - length);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        length += (size_t)count;
    }
    text[length] = '\0';
    char* end = NULL;
    const float first = strtof(text, &end);
    const float second = strtof(end, NULL);
    printf("%.2f %.2f\n", (double)first, (double)second);
    free(text);
    return 0;
}
