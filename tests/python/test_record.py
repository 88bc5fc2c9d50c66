import os
import subprocess

import pytest

import tavo

try:
    import numpy
except ImportError:
    numpy = None


def _tavoctl_columns(com, tmp_path):
    csv = tmp_path / "rec.csv"
    tavoctl = os.path.join(os.environ["TAVO_TEST_BIN"], "tavoctl")
    subprocess.run([tavoctl, "-p", str(com), "-s", "1", "record", "--seconds", "0.2", "--csv", str(csv)],
                   check=True, capture_output=True, timeout=60)
    header = [ln for ln in csv.read_text().splitlines() if not ln.startswith("#")][0]
    return header.split(",")


@pytest.mark.parametrize("with_numpy", [True, False] if numpy else [False])
def test_record_columns(sim, tmp_path, monkeypatch, with_numpy):
    if not with_numpy:
        monkeypatch.setattr(tavo, "_np", None)
    with tavo.connect(sim.com, expect=[1, 2, 4]) as line:
        d = line.drive(1)
        d.clear_position()
        d.move_inc(100000, 50000)
        rec = d.record(0.3)
        d.estop(wait=True)
    names = list(rec)
    assert names == _tavoctl_columns(sim.com, tmp_path)
    lengths = {len(v) for v in rec.values()}
    assert len(lengths) == 1 and lengths.pop() > 3
    t = list(rec["time_s"])
    assert t[0] == 0 and all(a < b for a, b in zip(t, t[1:])) and t[-1] <= 0.3
    pos = list(rec["command_pos_pulse"])
    assert pos[-1] > pos[0]
    assert set(rec["Motioning"]) <= {0, 1}
    if with_numpy:
        assert isinstance(rec["time_s"], numpy.ndarray) and rec["actual_pos_pulse"].dtype == numpy.int64
    else:
        assert isinstance(rec["time_s"], list)


def test_record_trigger_and_its_timeout(sim, line):
    d = line.drive(1)
    with pytest.raises(tavo.WaitTimeout):
        d.record(0.2, trigger="Motioning:rise", timeout=0.3)
    for bad in ("Motioning", "NoSuchFlag:rise", ("Motioning", "up")):
        with pytest.raises(ValueError):
            d.record(0.2, trigger=bad)


def test_record_of_a_lost_line(sim, line):
    d = line.drive(1)
    sim.hang_up()
    with pytest.raises(tavo.LineLost):
        d.record(0.5)
    assert not line.is_open
