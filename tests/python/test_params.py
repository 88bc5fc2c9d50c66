import pytest

import tavo
from conftest import SERVO


def test_scan_finds_each_drive_in_slave_order(line):
    drives = line.drives
    assert [d.slave for d in drives] == [1, 2, 4]
    assert [d.model_name for d in drives] == [SERVO, SERVO, "Tavo-STEP Vima-Q-ST"]
    assert drives[0].model_code == 1 and drives[2].model_code == 20
    assert drives[0].firmware == "6.3"
    with pytest.raises(tavo.NoDrive):
        line.drive(3)


def test_parameter_round_trip_reaches_the_drive(sim, line):
    d = line.drive(2)
    info = d.param_info(3)
    assert d.diff("defaults") == []
    value = info.default + 1 if info.default < info.max else info.default - 1
    d.params[3] = value
    assert sim.drive_state(2)["params"][3] == value
    assert d.get_param(3) == value
    assert sim.sent("SetParameter", slave=2) == 1
    # Only RAM: ROM keeps the old value until it is stored.
    assert sim.drive_state(2)["rom_params"][3] == info.default
    d.save_rom()
    assert sim.drive_state(2)["rom_params"][3] == value
    assert d.diff("defaults") == [tavo.ParamDiff(3, info.name, value, info.default, info.default)]
    d.params[3] = info.default
    d.load_rom()
    assert d.params[3] == value


@pytest.mark.parametrize("call", [
    lambda d, info: d.set_param(3, info.max + 1),
    lambda d, info: d.set_param(3, info.min - 1),
    lambda d, info: d.set_param(3, 1 << 40),
    lambda d, info: d.set_param(len(d.params), 0),
    lambda d, info: d.get_param(-1),
])
def test_bad_arguments_raise_value_error_and_send_nothing(sim, line, call):
    d = line.drive(2)
    info = d.param_info(3)
    before = len(sim.requests())
    with pytest.raises(ValueError):
        call(d, info)
    assert len(sim.requests()) == before


def test_params_mapping(line):
    d = line.drive(1)
    assert len(d.params) == len(d.params.read_all()) > 10
    assert 3 in d.params and len(d.params) not in d.params
    values = d.params.read_all()
    assert [d.params[n] for n in (0, 3, 7)] == [values[0], values[3], values[7]]
    with pytest.raises(TypeError):
        del d.params[3]


def test_defaults_and_diff_against_another_drive(sim, line):
    a, b = line.drive(1), line.drive(2)
    info = a.param_info(3)
    a.params[3] = info.default + 1 if info.default < info.max else info.default - 1
    rows = a.diff(b)
    assert [r.param for r in rows] == [3]
    assert rows[0].mine == a.params[3] and rows[0].other == b.params[3]
    a.defaults()
    assert a.diff("defaults") == []
    assert sim.drive_state(1)["params"][3] == info.default
    with pytest.raises(ValueError):
        a.diff(line.drive(4))  # another model


def test_file_round_trip_and_damaged_file(sim, line, tmp_path):
    d = line.drive(2)
    info = d.param_info(3)
    saved = d.params[3]
    path = tmp_path / "servo.ini"
    d.save_file(path)
    assert [r.param for r in d.diff(path)] == []
    d.params[3] = saved + 1 if saved < info.max else saved - 1
    assert [r.param for r in d.diff(path)] == [3]
    d.load_file(path)
    assert sim.drive_state(2)["params"][3] == saved

    text = path.read_text(encoding="utf-8", errors="replace")
    cut = tmp_path / "cut.ini"
    cut.write_text(text[: len(text) // 2], encoding="utf-8")
    writes = sim.sent("SetParameter")
    with pytest.raises(tavo.FileError):
        d.load_file(cut)
    with pytest.raises(tavo.FileError):
        line.drive(4).load_file(path)  # a SERVO file into a STEP drive
    with pytest.raises(tavo.FileError):
        d.load_file(tmp_path / "missing.ini")
    assert sim.sent("SetParameter") == writes
