// The four arithmetic operators on two real numbers: each result is computed from the two
// single-precision numbers in extended precision, rounded to double and printed with two
// decimals right before its own line. An invalid operation or a division by zero ends the
// program with a floating-point error report.
#include "common/program_help.h"
#include "exercises/console/format.h"
#include "exercises/console/input.h"
#include "exercises/console/output.h"
#include "exercises/console/program_end.h"
#include "exercises/real_numbers/float_arithmetic.h"
#include "exercises/real_numbers/float_error.h"
#include "exercises/real_numbers/real_reader.h"

int main(int argc, char** argv) {
    suite::answer_help_or_version(argc, argv, suite::help::arithdemo);
    console::set_extended_environment();
    console::Output& out = console::Output::standard_output();
    console::Input& input = console::Input::standard();

    // A read that fails leaves its number at 0.
    float first_number = 0.0f;
    float second_number = 0.0f;

    console::print(out, "Zahl 1 eingeben: ");
    console::read_real(input, first_number);
    console::print(out, "Zahl 2 eingeben: ");
    console::read_real(input, second_number);

    // Every single-precision value is exactly a double.
    const double first = first_number;
    const double second = second_number;
    using console::checked_result;
    using console::FloatOperation;

    const double sum = checked_result(FloatOperation::add, first_number, second_number);
    console::print(out, "\n%.2f + %.2f = %.2f\n", first, second, sum);
    const double difference = checked_result(FloatOperation::subtract, first_number, second_number);
    console::print(out, "%.2f - %.2f = %.2f\n", first, second, difference);
    const double product = checked_result(FloatOperation::multiply, first_number, second_number);
    console::print(out, "%.2f * %.2f = %.2f\n", first, second, product);
    const double quotient = checked_result(FloatOperation::divide, first_number, second_number);
    console::print(out, "%.2f / %.2f = %.2f\n", first, second, quotient);

    return console::normal_end();
}
