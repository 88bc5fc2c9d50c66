#!/usr/bin/env python3
"""Parameter sweep: for each value of one parameter, a move recorded by the scope, all into one CSV.

    param_sweep.py --port COM3 --slave 1 --param 3 --values 100,200,300 --csv sweep.csv
    param_sweep.py --simulate --csv sweep.csv      (a simulated drive, no hardware)

The parameter gets its old value back at the end, also after an error.
"""
import argparse
import contextlib
import csv
import os
import sys
import tempfile

import tavo

NAMES = ["time_s", "command_pos_pulse", "actual_pos_pulse", "actual_vel_pps", "pos_error_pulse"]


def sweep(drive, param, values, distance, speed, seconds, out):
    rows = []
    old = drive.params[param]
    try:
        for value in values:
            drive.params[param] = value
            drive.clear_position()
            drive.move_inc(distance, speed)
            rec = drive.record(seconds)
            drive.wait()
            for i in range(len(rec["time_s"])):
                rows.append([value] + [rec[n][i] for n in NAMES])
            print(f"parameter {param} = {value}: {len(rec['time_s'])} samples", file=sys.stderr)
    finally:
        drive.params[param] = old
    # Written whole or not at all.
    folder = os.path.dirname(os.path.abspath(out))
    with tempfile.NamedTemporaryFile("w", newline="", dir=folder, delete=False, suffix=".tmp") as f:
        try:
            writer = csv.writer(f)
            writer.writerow([f"param_{param}"] + NAMES)
            writer.writerows(rows)
            f.flush()
            os.fsync(f.fileno())
        except BaseException:
            f.close()
            os.unlink(f.name)
            raise
    os.replace(f.name, out)
    return len(rows)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--port", help="COM number or line name")
    ap.add_argument("--simulate", action="store_true", help="run a simulated drive in this process")
    ap.add_argument("--slave", type=int, default=1)
    ap.add_argument("--param", type=int, default=None, help="parameter number (default: the acceleration time)")
    ap.add_argument("--values", default=None, help="comma-separated values")
    ap.add_argument("--distance", type=int, default=20000)
    ap.add_argument("--speed", type=int, default=40000)
    ap.add_argument("--seconds", type=float, default=0.3)
    ap.add_argument("--csv", required=True)
    args = ap.parse_args()
    if not args.port and not args.simulate:
        ap.error("give --port or --simulate")

    with contextlib.ExitStack() as stack:
        port = args.port
        if args.simulate:
            sim = stack.enter_context(tavo.Simulator(drives=[(args.slave, "Tavo-SERVO Vima-Q-ST",
                                                              {"servo_on": True})]))
            port = sim.com
        line = stack.enter_context(tavo.connect(port, expect=[args.slave]))
        drive = line.drive(args.slave)
        param = args.param if args.param is not None else 3
        if args.values:
            values = [int(v) for v in args.values.split(",")]
        else:
            info = drive.param_info(param)
            values = sorted({info.default, min(info.max, info.default * 2 or 1), max(info.min, info.default // 2)})
        n = sweep(drive, param, values, args.distance, args.speed, args.seconds, args.csv)
        print(f"{n} rows -> {args.csv}")


if __name__ == "__main__":
    try:
        main()
    except tavo.TavoError as e:
        sys.exit(f"param_sweep: {e}")
