/* The yardstick for sumdemo's start-up cost: a plain C program that prints the same 53
 * bytes with stdio. */
#include <stdio.h>

int main(void) {
    const short first_summand = -20;
    const short second_summand = 40;
    const short sum = (short)(first_summand + second_summand);
    printf("Erster Summand: %d\r\nZweiter Summand: %d\r\nSumme: %d\r\n", first_summand,
           second_summand, sum);
    return 0;
}
