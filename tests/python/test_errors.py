import socket
import subprocess
import threading

import pytest

import tavo
from conftest import SERVO, wait_until


def test_refused_command_raises_its_code_and_is_sent_once(sim, line):
    d = line.drive(2)
    sim.alarm(2)
    with pytest.raises(tavo.CommandError) as e:
        d.servo(True)
    assert e.value.command == "DRV_ServoEnable"
    assert e.value.code == 0x87 and e.value.code_name
    assert "0x87" in str(e.value)
    assert sim.sent("ServoEnable", slave=2) == 1
    assert not sim.drive_state(2)["servo_on"]


def test_move_refused_with_servo_off(sim, line):
    d = line.drive(2)
    with pytest.raises(tavo.CommandError) as e:
        d.move_abs(1000, 5000)
    assert (e.value.command, e.value.code) == ("DRV_MoveSingleAxisAbsPos", 0x85)
    assert sim.sent("MoveSingleAxisAbsPos") == 1


@pytest.mark.parametrize("call", [
    lambda d: d.get_param(3),
    lambda d: d.set_param(3, d.param_info(3).default),
    lambda d: d.status(),
    lambda d: d.move_inc(100, 1000),
])
def test_lost_line_raises_line_lost(sim, line, call):
    d = line.drive(1)
    sim.hang_up()
    with pytest.raises(tavo.LineLost):
        call(d)
    assert not line.is_open


def test_connect_failures():
    with pytest.raises(tavo.NoConverter):
        tavo.connect(99)
    with pytest.raises(ValueError):
        tavo.connect(0)
    with pytest.raises(ValueError):
        tavo.connect("LPT1")
    with tavo.Simulator(drives=[]) as empty:
        with pytest.raises(tavo.NoDrive):
            tavo.connect(empty.com)
    with tavo.Simulator(drives=[(0, SERVO)]) as one:
        with pytest.raises(ValueError):
            tavo.connect(one.com, baud=12345)
        with pytest.raises(ValueError):
            tavo.connect(one.com, expect=[16])
        with pytest.raises(tavo.NoDrive) as e:
            tavo.connect(one.com, expect=[0, 5])
        assert "slave 5 " in str(e.value)
        # The line was let go: it opens again.
        with tavo.connect(one.com, expect=[0]) as line:
            assert [d.slave for d in line.drives] == [0]


def test_closed_line_and_second_connect(sim):
    with tavo.connect(f"COM{sim.com}", expect=[1, 2, 4]) as line:
        d = line.drive(1)
        with pytest.raises(ValueError):
            tavo.connect(sim.com)  # already connected in this process
    with pytest.raises(ValueError):
        d.get_param(3)
    # The port is free again.
    with tavo.connect(sim.com, expect=[1]) as again:
        assert again.drive(1).model_name == SERVO


@pytest.mark.parametrize("faults", [
    {"drop": 0.15, "seed": 3},
    {"corrupt": 0.2, "seed": 5},
    {"stray": 0.3, "wrong_slave": 0.2, "seed": 7},
])
def test_faulty_line_never_yields_a_wrong_value(faults):
    with tavo.Simulator(drives=[(1, SERVO, {"servo_on": True})]) as sim:
        with tavo.connect(sim.com, expect=[1]) as line:
            d = line.drive(1)
            info = d.param_info(3)
            sim.set_faults(faults)
            good = 0
            for i in range(60):
                value = info.min + (i * 37) % (info.max - info.min + 1)
                try:
                    d.set_param(3, value)
                except tavo.CommandError:
                    pass
                truth = sim.drive_state(1)["params"][3]
                try:
                    read = d.get_param(3)
                except tavo.CommandError:
                    continue
                assert read == truth
                good += 1
                try:
                    st = d.status()
                except tavo.CommandError:
                    continue
                state = sim.drive_state(1)
                assert st.word == state["axis"] and st.actual_pos == state["actual_pos"]
            assert good > 0
            counts = sim.counts()
            assert counts["dropped"] + counts["corrupted"] + counts["stray"] + counts["wrong_slave"] > 0


def test_exchange_lets_other_threads_run(sim, line):
    d = line.drive(1)
    started = threading.Event()
    errors = []

    def long_move():
        started.set()
        try:
            d.move_inc(200000, 10000, wait=True, timeout=60)
        except Exception as e:  # noqa: BLE001 - the test reports it
            errors.append(e)

    worker = threading.Thread(target=long_move)
    worker.start()
    assert started.wait(10)
    wait_until(lambda: sim.drive_state(1)["moving"], what="the move")
    # This thread runs while the other waits inside the module.
    assert worker.is_alive()
    assert line.drive(2).status().word is not None
    line.drive(1).stop()
    worker.join(30)
    assert not worker.is_alive() and not errors


def test_write_whose_answer_is_lost_is_checked_not_sent_again():
    with tavo.Simulator(drives=[(1, SERVO)]) as sim, tavo.connect(sim.com, expect=[1]) as line:
        d = line.drive(1)
        info = d.param_info(3)
        value = info.default + 1 if info.default < info.max else info.default - 1
        sim.set_faults({"drop": 1.0, "only_frame_type": sim.FRAME_TYPES["SetParameter"]})
        d.params[3] = value  # the drive took it: read back, it holds the value
        assert sim.sent("SetParameter") == 1
        assert sim.counts()["dropped"] == 1
        assert sim.drive_state(1)["params"][3] == value
        sim.set_faults({})
        assert d.params[3] == value


def test_rescan_follows_the_line(sim, line):
    sim.silence(2)
    line.rescan()
    assert [d.slave for d in line.drives] == [1, 4]
    with pytest.raises(tavo.NoDrive):
        line.drive(2).status()
    sim.silence(2, False)
    line.rescan()
    assert [d.slave for d in line.drives] == [1, 2, 4]


def test_simulator_with_line_time():
    with tavo.Simulator(drives=[(3, SERVO)], line_time=True) as sim, tavo.connect(sim.com, expect=[3]) as line:
        d = line.drive(3)
        assert d.params[3] == sim.drive_state(3)["params"][3]


def test_network_line_by_name(sim):
    # A raw TCP gateway to the simulator's line, as a serial device server gives one.
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    gateway = subprocess.Popen(["socat", f"TCP-LISTEN:{port},reuseaddr,bind=127.0.0.1",
                                f"FILE:{sim.device},raw,echo=0"])
    try:
        def listening():
            # Looked up, not tried: a trial connection would take socat's one accept.
            with open("/proc/net/tcp") as table:
                return any(f.split()[1] == f"0100007F:{port:04X}" and f.split()[3] == "0A"
                           for f in list(table)[1:])
        wait_until(listening, what="the gateway")
        with tavo.connect(f"tcp://127.0.0.1:{port}", expect=[1, 2, 4]) as line:
            assert line.name == f"tcp://127.0.0.1:{port}"
            assert [d.slave for d in line.drives] == [1, 2, 4]
            d = line.drive(2)
            d.params[3] = d.param_info(3).default + 1
            assert sim.drive_state(2)["params"][3] == d.param_info(3).default + 1
    finally:
        gateway.terminate()
        gateway.wait(10)
