"""Shared fixtures: the korvane-batch program built beside the module, and the example files."""
import os
import pathlib
import subprocess

import pytest

import korvane

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = SOURCE_DIR / "examples"


def _batch_program():
    # The module lives in <build>/python/korvane; korvane-batch in <build>/src/batch.
    if "KORVANE_BATCH" in os.environ:
        return pathlib.Path(os.environ["KORVANE_BATCH"])
    build = pathlib.Path(korvane.__file__).resolve().parents[2]
    return build / "src" / "batch" / "korvane-batch"


@pytest.fixture(scope="session")
def batch():
    """Runs korvane-batch with the words given in a folder of its own; returns its stdout and
    the folder, where its exports are."""
    program = _batch_program()
    if not program.exists():
        pytest.fail(f"korvane-batch not built at {program}")

    def run(*words, folder):
        completed = subprocess.run([str(program), *map(str, words)], cwd=folder,
                                   capture_output=True, text=True, check=False)
        assert completed.returncode == 0, completed.stderr
        return completed.stdout

    return run


@pytest.fixture(scope="session")
def dax():
    return EXAMPLES / "dax.txt"


@pytest.fixture(scope="session")
def cac():
    return EXAMPLES / "cac.txt"


def export_rows(path):
    """The value rows of an export file, each a list of the numbers as printed."""
    lines = path.read_bytes().decode().split("\r\n")
    assert lines[-1] == ""
    return [line.split("  ") for line in lines[1:-1]]


def printed(values):
    """Numbers as korvane-batch prints them."""
    return [korvane.format_number(float(value)) for value in values]
