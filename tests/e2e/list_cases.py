"""Lists the end-to-end test classes for CMake: every TestCase class with at least one
test, defined in a *_e2e_test.py file of this folder, as "<module> <Class> <tests>" a
line. A module that cannot be imported is listed as "<module> - 0", so that CMake still
registers it and its test shows the error."""

import importlib
import inspect
import os
import sys
import unittest

folder = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, folder)
sys.dont_write_bytecode = True
loader = unittest.TestLoader()

for file in sorted(os.listdir(folder)):
    if not file.endswith("_e2e_test.py"):
        continue
    module_name = file[:-3]
    try:
        module = importlib.import_module(module_name)
    except Exception:  # noqa: BLE001 - any failure is reported by the test itself
        print(f"{module_name} - 0")
        continue
    for class_name, cls in inspect.getmembers(module, inspect.isclass):
        # A class imported from another module is registered with that module.
        if not issubclass(cls, unittest.TestCase) or cls.__module__ != module_name:
            continue
        count = len(loader.getTestCaseNames(cls))
        if count:
            print(f"{module_name} {class_name} {count}")
