import os
import tempfile
import time

import pytest

# The simulator's ports go into a folder of this test run, so that runs side
# by side never meet; set before the module asks for the folder.
_PORTS = tempfile.mkdtemp(prefix="tavo-py-ports-")
os.environ["TAVO_PORTS_DIR"] = _PORTS

import tavo  # noqa: E402

SERVO = "Tavo-SERVO Vima-Q-ST"
STEP = "Tavo-STEP Vima-Q-ST"


def wait_until(predicate, timeout=10.0, what="the condition"):
    """Polls `predicate` until it holds; fails after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            pytest.fail(f"{what} did not come within {timeout} s")
        time.sleep(0.005)


@pytest.fixture
def sim():
    with tavo.Simulator(drives=[(1, SERVO, {"servo_on": True}), (2, SERVO), (4, STEP)]) as s:
        yield s


@pytest.fixture
def line(sim):
    with tavo.connect(sim.com, expect=[1, 2, 4]) as ln:
        yield ln
