"""Runs one end-to-end test class (or a module that does not import) for CTest, as
`python3 -m unittest -v` would, and ends with status 77 when every test in it skipped,
so that CTest reports it as skipped (SKIP_RETURN_CODE), with the reasons in its output,
rather than as passed."""

import sys
import unittest

SKIPPED_STATUS = 77

program = unittest.main(module=None, argv=["run_case", "-v", *sys.argv[1:]], exit=False)
result = program.result
if not result.wasSuccessful():
    sys.exit(1)
if result.testsRun and len(result.skipped) == result.testsRun:
    sys.exit(SKIPPED_STATUS)
