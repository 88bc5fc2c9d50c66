import pytest

import tavo


def test_write_read_run_and_clear_an_item(sim, line):
    d = line.drive(1)
    assert len(d.pos_table) == 256
    d.clear_position()
    item = tavo.PosItem(position=4000, low_speed=100, high_speed=20000, accel_time=50, decel_time=50,
                        command=3, jump_target=0xFFFF, jpt0=0xFFFF, jpt1=0xFFFF, jpt2=0xFFFF,
                        loop_jump_target=0xFFFF, loop_clear_item=0xFFFF)
    d.pos_table[5] = item
    back = d.pos_table[5]
    assert not back.empty
    assert back == item
    assert d.pos_table.read_all()[5] == item
    d.pos_table.run(5, wait=True)
    assert sim.drive_state(1)["command_pos"] == 4000
    d.pos_table.clear(5)
    assert d.pos_table[5].empty


def test_bad_items_send_nothing(sim, line):
    d = line.drive(1)
    before = len(sim.requests())
    for call in (lambda: d.pos_table.__getitem__(256), lambda: d.pos_table.run(-1),
                 lambda: d.pos_table.__setitem__(0, {"position": 1}),
                 lambda: d.pos_table.__setitem__(0, tavo.PosItem(accel_time=70000))):
        with pytest.raises(ValueError):
            call()
    assert len(sim.requests()) == before
