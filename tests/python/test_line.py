import pytest

import tavo
from conftest import SERVO, STEP


def test_backup_check_and_restore(sim, line, tmp_path):
    folder = tmp_path / "line-backup"
    saved = tavo.backup(line, folder)
    assert [(b.slave, b.model) for b in saved] == [(d.slave, d.model_name) for d in line.drives]
    assert tavo.line_check(line, folder).matches

    d = line.drive(2)
    info = d.param_info(3)
    original = d.params[3]
    d.params[3] = original + 1 if original < info.max else original - 1
    check = tavo.line_check(line, folder)
    assert not check.matches
    assert [(x.slave, x.on_drive, x.in_backup) for x in check.differences] == \
        [(2, str(d.params[3]), str(original))]
    assert check.csv.count("\n") == 2

    results = tavo.restore(line, folder)
    assert all(r.ok for r in results) and {r.slave for r in results} == {1, 2, 4}
    assert sim.drive_state(2)["params"][3] == original
    assert tavo.line_check(line, folder).matches


def test_restore_refuses_a_damaged_backup_before_sending(sim, line, tmp_path):
    folder = tmp_path / "b"
    tavo.backup(line, folder)
    victim = next(p for p in folder.iterdir() if p.name != "index.ini")
    victim.write_bytes(victim.read_bytes()[:40])
    writes = sim.sent("SetParameter") + sim.sent("PosTableWriteItem")
    with pytest.raises(tavo.FileError):
        tavo.restore(line, folder)
    assert sim.sent("SetParameter") + sim.sent("PosTableWriteItem") == writes
    with pytest.raises(tavo.FileError):
        tavo.line_check(line, tmp_path / "nothing-here")


def test_backup_expects_the_named_drives(sim, line, tmp_path):
    with pytest.raises(tavo.NoDrive):
        tavo.backup(line, tmp_path / "c", drives=[1, 3])
    assert not (tmp_path / "c").exists()


def test_restore_refuses_a_drive_of_another_model(tmp_path):
    folder = tmp_path / "servo-line"
    with tavo.Simulator(drives=[(1, SERVO), (2, SERVO)]) as first, tavo.connect(first.com, expect=[1, 2]) as line:
        tavo.backup(line, folder)
    with tavo.Simulator(drives=[(1, SERVO), (2, STEP)]) as second, tavo.connect(second.com, expect=[1, 2]) as line:
        with pytest.raises(tavo.RestoreError) as e:
            tavo.restore(line, folder)
        verdicts = {r.slave: r.verdict for r in e.value.results}
        assert verdicts == {1: "ready", 2: "model mismatch"}
        assert second.sent("SetParameter", slave=2) == 0
        assert next(r for r in e.value.results if r.slave == 1).ok
