"""Shared fixtures for the end-to-end tests.

Every test runs the real programs from the build directory named by
FERL_BUILD_DIR (set by CTest); the default is build-asan.
"""
import os
import pathlib

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(os.environ.get("FERL_BUILD_DIR", ROOT / "build-asan"))


@pytest.fixture
def ferl_bin():
    path = BUILD / "ferl"
    if not path.exists():
        pytest.fail(f"{path} is not built")
    return str(path)
