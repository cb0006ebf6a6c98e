// Stands in for GoogleTest's header while the core of the test helpers compiles (its
// include path comes first there), so that the core, which plain programs such as the
// benches link, cannot come to need GoogleTest unnoticed, directly or through a header.
#pragma once
#error \
    "tests/support's core is without GoogleTest: report a failure by a return value or an exception, and turn it into a test failure in process.cpp or pty.cpp"
