// The ways an exercise ends. Each leaves standard input's offset where 512-byte reads
// would have left it (`Input::give_back_read_ahead`).
#pragma once

namespace console {

// The normal end: writes out standard output and returns the exit status for `main`
// (0, or the status of a failed write).
int normal_end();

// The abnormal-termination path: "Abnormal program termination" and a line break on
// standard error, then exit status 3, without writing out buffered standard output.
[[noreturn]] void abnormal_end();

// Standard output could not be written: one German line on standard error, then a
// non-zero exit status.
[[noreturn]] void report_write_failure();

// Standard input could not be read, other than by its end: what was printed is written
// out, one German line on standard error follows, then a non-zero exit status.
[[noreturn]] void report_read_failure();

}  // namespace console
