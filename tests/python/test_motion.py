import pytest

import tavo
from conftest import wait_until


def test_move_waits_until_the_drive_stands(sim, line):
    d = line.drive(1)
    d.clear_position()
    d.move_abs(5000, 20000, wait=True)
    st = d.status()
    assert not st.moving and st.command_pos == 5000
    assert sim.drive_state(1)["command_pos"] == 5000
    d.move_inc(-2000, 20000, wait=True)
    assert d.status().command_pos == 3000
    assert "Motioning" not in d.status().flags


def test_wait_is_bounded(sim, line):
    d = line.drive(1)
    with pytest.raises(tavo.WaitTimeout):
        d.move_inc(10_000_000, 1000, wait=True, timeout=0.2)
    assert sim.drive_state(1)["moving"]
    d.estop(wait=True)
    assert not sim.drive_state(1)["moving"]


def test_jog_handle_stops_on_exit(sim, line):
    d = line.drive(1)
    with d.jog(+1, 5000):
        wait_until(lambda: sim.drive_state(1)["velocity"] > 0, what="the jog")
    assert sim.sent("MoveStop", slave=1) == 1
    wait_until(lambda: not sim.drive_state(1)["moving"], what="the stop")

    # An exception inside the block stops it too, and the exception goes on.
    with pytest.raises(KeyError):
        with d.jog(-1, 5000):
            wait_until(lambda: sim.drive_state(1)["velocity"] < 0, what="the jog back")
            raise KeyError("inside")
    assert sim.sent("MoveStop", slave=1) == 2
    wait_until(lambda: not sim.drive_state(1)["moving"], what="the second stop")


def test_motion_arguments(sim, line):
    d = line.drive(1)
    before = len(sim.requests())
    for call in (lambda: d.jog(0, 100), lambda: d.jog(1, 0), lambda: d.move_abs(1 << 31, 100),
                 lambda: d.move_abs(0, -5), lambda: d.wait(timeout=0)):
        with pytest.raises(ValueError):
            call()
    assert len(sim.requests()) == before
    with pytest.raises(ValueError):
        line.drive(4).servo(True)  # a STEP drive has no servo


def test_alarm_blocks_the_servo_until_reset(sim, line):
    d = line.drive(2)
    calm = d.status().flags
    sim.alarm(2)
    st = d.status()
    assert st.word == sim.drive_state(2)["axis"]
    assert st.flags - calm == {"Error All", "Err Over load"}
    with pytest.raises(tavo.CommandError):
        d.servo(True)
    d.alarm_reset()
    assert d.status().flags == calm
    d.servo(True)
    assert sim.drive_state(2)["servo_on"] and "Servo On" in d.status().flags
    d.servo(False)
    assert not sim.drive_state(2)["servo_on"]


def test_io(sim, line):
    d = line.drive(1)
    pins = d.io.map()
    assert {p.side for p in pins} == {"in", "out"}
    assert all(p.name for p in pins if p.logic)
    assert d.io.inputs == sim.drive_state(1)["inputs"]
    assert d.io.outputs == sim.drive_state(1)["outputs"]

# User outputs 0 and 1 and user inputs 0 and 1: bits no drive function drives.
USER_OUT = (1 << 15, 1 << 16)
USER_IN = (1 << 26, 1 << 27)


def test_io_set_switches_only_the_bits_asked(sim, line):
    d = line.drive(1)
    for side, setter, bits in (("outputs", d.io.set_outputs, USER_OUT), ("inputs", d.io.set_inputs, USER_IN)):
        before = sim.drive_state(1)[side]
        setter(bits[0] | bits[1])
        assert sim.drive_state(1)[side] == before | bits[0] | bits[1], side
        setter(0, bits[0])
        assert sim.drive_state(1)[side] == before | bits[1], side
        assert getattr(d.io, side) == sim.drive_state(1)[side], side
        setter(0, bits[1])
        assert sim.drive_state(1)[side] == before, side


def test_io_set_refuses_a_mask_that_is_no_32_bit_word(sim, line):
    d = line.drive(1)
    sent = len(sim.requests())
    for call in (lambda: d.io.set_outputs(1 << 32), lambda: d.io.set_outputs(0, -1), lambda: d.io.set_inputs(-1)):
        with pytest.raises(ValueError):
            call()
    assert len(sim.requests()) == sent


def test_origin_search_ends_at_zero_with_the_origin_found(sim, line):
    d = line.drive(1)
    d.move_abs(3000, 20000, wait=True)
    assert "Org Ret OK" not in d.status().flags
    d.origin(wait=True)
    st = d.status()
    assert "Org Ret OK" in st.flags and not st.moving
    assert st.command_pos == 0 == sim.drive_state(1)["command_pos"]
    assert sim.sent("MoveOriginSingleAxis", slave=1) == 1
