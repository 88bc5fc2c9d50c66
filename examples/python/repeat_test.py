#!/usr/bin/env python3
"""Scripted repeat test: moves between two positions for a number of cycles and checks each stop.

    repeat_test.py --port COM3 --slave 1 --cycles 100 --a 0 --b 50000 --speed 40000
    repeat_test.py --simulate --cycles 5

Exit status 0 when every cycle stopped on its target, 1 otherwise, 2 on a drive error.
"""
import argparse
import contextlib
import sys

import tavo


def run(drive, a, b, speed, cycles, tolerance, timeout):
    failures = 0
    worst = 0
    drive.move_abs(a, speed, wait=True, timeout=timeout)
    for cycle in range(1, cycles + 1):
        for target in (b, a):
            drive.move_abs(target, speed, wait=True, timeout=timeout)
            st = drive.status()
            off = abs(st.actual_pos - target)
            worst = max(worst, off)
            if st.command_pos != target or off > tolerance or "ErrorAll" in st.flags:
                failures += 1
                print(f"cycle {cycle}: stopped at {st.actual_pos} (command {st.command_pos}), target {target}",
                      file=sys.stderr)
    print(f"{cycles} cycles, {failures} failed stops, largest deviation {worst} pulses")
    return failures


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--port", help="COM number or line name")
    ap.add_argument("--simulate", action="store_true", help="run a simulated drive in this process")
    ap.add_argument("--slave", type=int, default=1)
    ap.add_argument("--a", type=int, default=0)
    ap.add_argument("--b", type=int, default=20000)
    ap.add_argument("--speed", type=int, default=50000)
    ap.add_argument("--cycles", type=int, default=10)
    ap.add_argument("--tolerance", type=int, default=10, help="pulses")
    ap.add_argument("--timeout", type=float, default=30, help="seconds per move")
    args = ap.parse_args()
    if not args.port and not args.simulate:
        ap.error("give --port or --simulate")
    with contextlib.ExitStack() as stack:
        port = args.port
        if args.simulate:
            sim = stack.enter_context(tavo.Simulator(drives=[(args.slave, "Tavo-SERVO Vima-Q-ST")]))
            port = sim.com
        line = stack.enter_context(tavo.connect(port, expect=[args.slave]))
        drive = line.drive(args.slave)
        if drive.kind != "step":
            drive.servo(True)
        try:
            failures = run(drive, args.a, args.b, args.speed, args.cycles, args.tolerance, args.timeout)
        finally:
            # Leave the drive standing whatever happened.
            with contextlib.suppress(tavo.TavoError):
                drive.stop()
    return 1 if failures else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except tavo.TavoError as e:
        print(f"repeat_test: {e}", file=sys.stderr)
        sys.exit(2)
