"""Lists the end-to-end tests for CMake: every test method of every TestCase class
defined in a *_e2e_test.py file of this folder, as "<module> <Class> <method>" a line.
A module that cannot be imported is listed as "<module> - -", so that CMake still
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
        print(f"{module_name} - -")
        continue
    for class_name, cls in inspect.getmembers(module, inspect.isclass):
        # A class imported from another module is registered with that module.
        if not issubclass(cls, unittest.TestCase) or cls.__module__ != module_name:
            continue
        for method in loader.getTestCaseNames(cls):
            print(f"{module_name} {class_name} {method}")
