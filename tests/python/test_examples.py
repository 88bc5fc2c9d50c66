import csv
import os
import subprocess
import sys

import tavo


def _run(name, *args, cwd):
    script = os.path.join(os.environ["TAVO_EXAMPLES"], name)
    # The module this test imported, wherever the script runs.
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(os.path.abspath(tavo.__file__))))
    return subprocess.run([sys.executable, script, *args], capture_output=True, text=True, timeout=120, cwd=cwd,
                          env=env)


def test_param_sweep_writes_one_block_per_value(tmp_path):
    out = tmp_path / "sweep.csv"
    r = _run("param_sweep.py", "--simulate", "--param", "3", "--values", "100,400", "--seconds", "0.2",
             "--csv", str(out), cwd=tmp_path)
    assert r.returncode == 0, r.stderr
    rows = list(csv.reader(out.open()))
    assert rows[0] == ["param_3", "time_s", "command_pos_pulse", "actual_pos_pulse", "actual_vel_pps",
                       "pos_error_pulse"]
    values = [row[0] for row in rows[1:]]
    assert set(values) == {"100", "400"} and values == sorted(values, key=int)
    # Each block is a move: its command position rises.
    block = [int(row[2]) for row in rows[1:] if row[0] == "400"]
    assert block[-1] > block[0]
    assert [p.name for p in tmp_path.iterdir()] == ["sweep.csv"]


def test_repeat_test_reports_its_cycles(tmp_path):
    r = _run("repeat_test.py", "--simulate", "--cycles", "3", "--b", "8000", cwd=tmp_path)
    assert r.returncode == 0, r.stderr
    assert r.stdout.startswith("3 cycles, 0 failed stops")


def test_examples_say_a_missing_converter(tmp_path):
    r = _run("repeat_test.py", "--port", "98", cwd=tmp_path)
    assert r.returncode == 2 and "converter" in r.stderr
