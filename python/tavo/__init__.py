"""Scripting Tavo-MOTION drives on an RS-485 line.

The same core as TavoMOTION and tavoctl: a value read from a drive is the
answer to that request or an exception, and a request that changes a drive's
state is never sent twice. Each object is used from one thread at a time;
exchanges let other Python threads run meanwhile.

    import tavo
    with tavo.Simulator(drives=[(1, "Tavo-SERVO Vima-Q-ST")]) as sim:
        with tavo.connect(sim.com) as line:
            d = line.drive(1)
            d.params[3] = 300
            d.move_abs(10000, 5000, wait=True)
            print(d.status().actual_pos)
"""

import os as _os
import warnings as _warnings
from collections.abc import MutableMapping as _MutableMapping
from dataclasses import dataclass as _dataclass, fields as _fields


def _program_folder():
    here = _os.path.dirname(_os.path.abspath(__file__))
    # The build tree: build/python/tavo beside build/bin, where the data files are.
    build_bin = _os.path.normpath(_os.path.join(here, "..", "..", "bin"))
    if _os.path.isfile(_os.path.join(build_bin, "TavoSERVO_ParamDefault.ini")):
        return build_bin + "/"
    # Installed: <prefix>/lib/python3/dist-packages/tavo, the programs in <prefix>/bin.
    prefix = _os.path.normpath(_os.path.join(here, "..", "..", "..", ".."))
    if _os.path.isdir(_os.path.join(prefix, "share", "tavo-motion")):
        return _os.path.join(prefix, "bin") + "/"
    return "/usr/bin/"


from . import _tavo  # noqa: E402
from ._errors import (  # noqa: E402,F401
    CommandError,
    FileError,
    LineLost,
    NoConverter,
    NoDrive,
    TavoError,
    WaitTimeout,
)

_tavo.set_program_folder(_program_folder())

try:  # NumPy is optional: records are lists without it.
    import numpy as _np
except ImportError:  # pragma: no cover - depends on the installation
    _np = None

__all__ = [
    "connect", "Line", "Drive", "Status", "ParamInfo", "ParamDiff", "IoPin", "PosItem", "Jog", "Recording",
    "Simulator", "backup", "restore", "line_check", "BackupDrive", "RestoreResult", "RestoreError", "LineCheck",
    "LineDifference", "TavoError", "CommandError", "LineLost", "NoConverter", "NoDrive", "FileError",
    "WaitTimeout",
]

DEFAULT_WAIT = 60.0


def connect(port, baud=115200, expect=None):
    """Opens the line on ``port`` and scans it for drives.

    ``port`` is a COM number (``3``), a name as tavoctl takes it (``"COM3"``,
    ``"tcp://host:4001"``, ``"rfc2217://host:4001"``). ``expect`` lists slaves
    that must be there: one the scan missed (its answer lost or late) is asked
    again, and NoDrive is raised when it still does not answer. Raises
    NoConverter when the port cannot be opened, NoDrive when no drive answers,
    ValueError for a bad port or baud rate. The returned Line disconnects when
    its ``with`` block ends (or on ``close()``).
    """
    return Line(_tavo.connect(port, baud, None if expect is None else list(expect)))


class Line:
    """An open line and the drives found on it."""

    def __init__(self, native):
        self._native = native

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __repr__(self):
        state = "open" if self.is_open else "closed"
        return f"<tavo.Line {self._native.name} {state}>"

    def close(self):
        """Disconnects; drives of this line raise ValueError afterwards."""
        self._native.close()

    @property
    def name(self):
        """``"COM3"`` or the network line's name."""
        return self._native.name

    @property
    def port(self):
        """The line's port number."""
        return self._native.port

    @property
    def baud(self):
        return self._native.baud

    @property
    def is_open(self):
        """False after close() or once the line was lost."""
        return self._native.is_open

    @property
    def drives(self):
        """The drives found by the last scan, in slave order."""
        return [Drive(self._native.drive(s), self) for s in self._native.slaves()]

    def drive(self, slave):
        """The drive at ``slave``; NoDrive when none answered there."""
        return Drive(self._native.drive(slave), self)

    def rescan(self):
        """Scans the line afresh (drives added or taken away)."""
        self._native.rescan()


@_dataclass(frozen=True)
class Status:
    """One full status read of a drive."""

    word: int
    flags: frozenset
    command_pos: int
    actual_pos: int
    velocity: int
    pos_error: int
    inputs: int
    outputs: int

    @property
    def moving(self):
        return "Motioning" in self.flags


@_dataclass(frozen=True)
class ParamInfo:
    """What the definitions say of one parameter."""

    number: int
    name: str
    unit: str
    min: int
    max: int
    default: int


@_dataclass(frozen=True)
class ParamDiff:
    """One parameter that differs: this drive's value, the other side's, the default."""

    param: int
    name: str
    mine: int
    other: int
    default: int


@_dataclass(frozen=True)
class IoPin:
    """One pin of the I/O map: side ``"in"`` or ``"out"``, its logic (0: none) and level."""

    side: str
    pin: int
    logic: int
    name: str
    level: int


@_dataclass
class PosItem:
    """One position table item with the drive's fields. ``empty`` is read only."""

    position: int = 0
    low_speed: int = 0
    high_speed: int = 0
    accel_time: int = 0
    decel_time: int = 0
    command: int = 0
    wait_time: int = 0
    continuous: int = 0
    jump_target: int = 0
    jpt0: int = 0
    jpt1: int = 0
    jpt2: int = 0
    loop_count: int = 0
    loop_jump_target: int = 0
    pt_set: int = 0
    loop_clear_item: int = 0
    check_inpos: int = 0
    trigger_pos: int = 0
    trigger_time: int = 0
    push_ratio: int = 0
    push_speed: int = 0
    push_position: int = 0
    push_mode: int = 0
    empty: bool = False

    @classmethod
    def _from(cls, fields):
        return cls(**fields)

    def _fields(self):
        return {f.name: getattr(self, f.name) for f in _fields(self) if f.name != "empty"}


class Params(_MutableMapping):
    """The drive's parameters by number: ``d.params[3]`` reads, ``d.params[3] = 300`` writes (checked)."""

    def __init__(self, drive):
        self._drive = drive

    def __getitem__(self, n):
        return self._drive.get_param(n)

    def __setitem__(self, n, value):
        self._drive.set_param(n, value)

    def __delitem__(self, n):
        raise TypeError("a drive's parameters cannot be deleted")

    def __len__(self):
        return self._drive._count

    def __iter__(self):
        return iter(range(len(self)))

    def __contains__(self, n):
        return isinstance(n, int) and 0 <= n < len(self)

    def read_all(self):
        """Every parameter, read fresh from the drive, as a list by number."""
        return self._drive._native.all_params()

    def info(self, n):
        return self._drive.param_info(n)


class Io:
    """The drive's inputs and outputs."""

    def __init__(self, drive):
        self._native = drive._native

    def map(self):
        """The assignment map read from the drive: a list of IoPin, inputs first."""
        return [IoPin(*p) for p in self._native.io_map()]

    @property
    def inputs(self):
        """The input word, read now."""
        return self._native.io_word(False)

    @property
    def outputs(self):
        """The output word, read now."""
        return self._native.io_word(True)

    def set_outputs(self, on_mask, off_mask=0):
        """Switches the outputs of ``on_mask`` on and those of ``off_mask`` off."""
        self._native.io_set(True, on_mask, off_mask)

    def set_inputs(self, on_mask, off_mask=0):
        """Sets the inputs of ``on_mask`` and clears those of ``off_mask`` (as the drive's input test does)."""
        self._native.io_set(False, on_mask, off_mask)


class PosTable:
    """The position table: ``t[i]`` reads an item, ``t[i] = PosItem(...)`` writes it, ``t.run(i)`` runs it."""

    def __init__(self, drive):
        self._drive = drive
        self._native = drive._native

    def __len__(self):
        return self._drive._items

    def __getitem__(self, item):
        return PosItem._from(self._native.pt_read(item))

    def __setitem__(self, item, record):
        if not isinstance(record, PosItem):
            raise ValueError("a position table item is a tavo.PosItem")
        self._native.pt_write(item, record._fields())

    def read_all(self):
        """Every item, read from the drive."""
        return [PosItem._from(f) for f in self._native.pt_read_all()]

    def clear(self, item):
        """Erases one item."""
        self._native.pt_write(item, {}, True)

    def run(self, item, wait=False, timeout=DEFAULT_WAIT):
        """Runs the table from ``item``; with ``wait`` until the drive stands still."""
        self._native.pt_run(item)
        if wait:
            self._drive.wait(timeout)

    def save_rom(self):
        """Stores the table in the drive's ROM."""
        self._native.pt_save_rom()

    def load_rom(self):
        """Loads the table from ROM into RAM."""
        self._native.pt_load_rom()


class Jog:
    """A jog under way; leaving its ``with`` block (or ``stop()``) stops the drive."""

    def __init__(self, drive):
        self._drive = drive
        self._stopped = False

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def stop(self, wait=False, timeout=DEFAULT_WAIT):
        """Stops the jog (once; a second call does nothing)."""
        if not self._stopped:
            self._stopped = True
            self._drive.stop(wait=wait, timeout=timeout)


class Recording(dict):
    """A record's columns by name (as ``tavoctl record`` names them), in column order.

    ``dropped`` counts samples lost to a full buffer: gaps in the capture.
    """

    dropped = 0


class Drive:
    """One drive on a line. Its calls raise CommandError, LineLost or NoDrive."""

    def __init__(self, native, line):
        self._native = native
        self._line = line
        (self.model_code, self.model_name, self.firmware, self.info, self.kind, self._count,
         self._items) = native.identity()
        self.params = Params(self)
        self.io = Io(self)
        self.pos_table = PosTable(self)

    def __repr__(self):
        return f"<tavo.Drive slave {self.slave} {self.model_name} {self.firmware}>"

    @property
    def slave(self):
        return self._native.slave

    @property
    def line(self):
        return self._line

    # Parameters.
    def get_param(self, n):
        """Parameter ``n`` read from the drive now."""
        return self._native.get_param(n)

    def set_param(self, n, value):
        """Writes parameter ``n`` into the drive's RAM; a lost answer is checked by reading back, never by sending again."""
        self._native.set_param(n, value)

    def param_info(self, n):
        return ParamInfo(*self._native.param_info(n))

    def save_rom(self):
        """Stores the parameters in the drive's ROM."""
        self._native.save_rom()

    def load_rom(self):
        """Loads the parameters from ROM into RAM."""
        self._native.load_rom()

    def defaults(self):
        """Writes the default of every parameter into RAM."""
        self._native.defaults()

    def save_file(self, path):
        """Saves the parameters into a parameter file (atomically)."""
        self._native.save_file(_os.fspath(path))

    def load_file(self, path):
        """Loads a parameter file into RAM; the file is checked whole before anything is sent.

        Returns a warning (a file that could not be checked whole) or "".
        """
        return self._native.load_file(_os.fspath(path))

    def diff(self, other):
        """Parameters that differ from ``other``: another Drive, a parameter file or ``"defaults"``."""
        if isinstance(other, Drive):
            other = other._native
        return [ParamDiff(*row) for row in self._native.diff(other)]

    # Status.
    def status(self):
        """The full status, read now."""
        word, cmd, act, vel, err, inputs, outputs, flags = self._native.status()
        return Status(word, frozenset(flags), cmd, act, vel, err, inputs, outputs)

    def wait(self, timeout=DEFAULT_WAIT):
        """Waits until the drive stands still; WaitTimeout after ``timeout`` seconds."""
        self._native.wait_idle(timeout)

    # Motion.
    def move_abs(self, pos, speed, wait=False, timeout=DEFAULT_WAIT):
        """Moves to ``pos`` (pulses) at ``speed`` (pulses/s); with ``wait`` until it stands."""
        self._native.move_abs(pos, speed)
        if wait:
            self.wait(timeout)

    def move_inc(self, distance, speed, wait=False, timeout=DEFAULT_WAIT):
        """Moves by ``distance`` pulses at ``speed`` (pulses/s); with ``wait`` until it stands."""
        self._native.move_inc(distance, speed)
        if wait:
            self.wait(timeout)

    def jog(self, direction, speed):
        """Starts a jog (direction +1 or -1); the returned handle stops it on exit."""
        self._native.jog(direction, speed)
        return Jog(self)

    def stop(self, wait=False, timeout=DEFAULT_WAIT):
        """Decelerates to a stop."""
        self._native.stop()
        if wait:
            self.wait(timeout)

    def estop(self, wait=False, timeout=DEFAULT_WAIT):
        """Stops at once (emergency stop)."""
        self._native.estop()
        if wait:
            self.wait(timeout)

    def origin(self, wait=False, timeout=DEFAULT_WAIT):
        """Starts the origin search; with ``wait`` until it has ended."""
        self._native.origin()
        if wait:
            self.wait(timeout)

    def servo(self, on):
        """Switches the servo on or off (SERVO and Relaxis drives); ValueError on a STEP drive."""
        self._native.servo(bool(on))

    def alarm_reset(self):
        """Resets the drive's alarm."""
        self._native.alarm_reset()

    def clear_position(self):
        """Sets command and actual position to 0."""
        self._native.clear_position()

    # Scope.
    def record(self, seconds, trigger=None, timeout=60):
        """Samples the drive's status for ``seconds``, as the scope does.

        ``trigger`` is ``"FLAG:rise"`` / ``"FLAG:fall"`` or ``(flag, "rise")``:
        the capture then starts a tenth of ``seconds`` before that edge,
        waited for up to ``timeout`` seconds. Returns a Recording: columns by
        name, NumPy arrays when NumPy is installed, else lists.
        """
        flag, rising = None, True
        if trigger is not None:
            if isinstance(trigger, str):
                flag, sep, edge = trigger.rpartition(":")
                if not sep:
                    raise ValueError("a trigger is 'FLAG:rise' or 'FLAG:fall'")
            else:
                flag, edge = trigger
            edge = edge.lower()
            if edge not in ("rise", "fall") or not flag:
                raise ValueError("a trigger is 'FLAG:rise' or 'FLAG:fall'")
            rising = edge == "rise"
        columns, dropped = self._native.record(float(seconds), flag, rising, float(timeout))
        rec = Recording()
        for name, values in columns:
            if _np is not None:
                values = _np.asarray(values, dtype=_np.float64 if name == "time_s" else _np.int64)
            rec[name] = values
        rec.dropped = dropped
        if dropped:
            _warnings.warn(f"record: {dropped} samples were dropped; the capture has gaps", RuntimeWarning,
                           stacklevel=2)
        return rec


# Whole lines.
@_dataclass(frozen=True)
class BackupDrive:
    slave: int
    model: str
    firmware: str


@_dataclass(frozen=True)
class RestoreResult:
    slave: int
    model: str
    verdict: str  # "ready", "no drive", "model mismatch", "damaged file"
    problem: str
    failures: tuple
    saved_to_rom: bool

    @property
    def ok(self):
        return self.verdict == "ready" and not self.failures


class RestoreError(TavoError):
    """A restore that did not end well: ``results`` per drive, ``progress`` how far each got."""

    def __init__(self, results, progress):
        self.results = results
        self.progress = progress
        super().__init__("; ".join(progress) or "the restore failed")


@_dataclass(frozen=True)
class LineDifference:
    slave: int
    what: str
    on_drive: str
    in_backup: str
    name: str


@_dataclass(frozen=True)
class LineCheck:
    differences: tuple
    notes: tuple
    failures: tuple
    warning: str
    csv: str

    @property
    def matches(self):
        return not self.differences and not self.failures


def backup(line, dir, drives=None):
    """Saves every drive of ``line`` into the folder ``dir`` (written whole, then renamed).

    ``drives`` lists the slaves that must be there (default: those of the
    backup being replaced). Returns a list of BackupDrive.
    """
    return [BackupDrive(*row) for row in line._native.backup(_os.fspath(dir), drives)]


def restore(line, dir, rom=False):
    """Writes a backup back into the drives, each checked by reading back; with ``rom`` then stored to ROM.

    Every file is checked before anything is sent. Raises RestoreError when a
    drive was refused or not written whole.
    """
    rows, progress, _warning = line._native.restore(_os.fspath(dir), rom)
    results = [RestoreResult(s, m, v, p, tuple(f), r) for s, m, v, p, f, r in rows]
    if progress or not all(r.ok for r in results):
        raise RestoreError(results, progress)
    return results


def line_check(line, dir, rom=False):
    """Compares the line with the backup in ``dir``; ``rom`` compares the parameters' ROM values too."""
    diffs, notes, failures, warning, csv = line._native.line_check(_os.fspath(dir), rom)
    return LineCheck(tuple(LineDifference(*d) for d in diffs), tuple(notes), tuple(failures), warning, csv)


class Simulator:
    """Simulated drives on a pseudo-terminal in this process; ``.com`` is the line to connect to.

    ``drives`` is a list of ``(slave, model)`` or ``(slave, model, {"servo_on": True})``,
    the model a code or name (``"Tavo-SERVO Vima-Q-ST"``). ``faults`` is a dict
    of rates 0 to 1: ``drop``, ``corrupt``, ``stray``, ``wrong_slave``, and
    ``delay_ms``, ``delay_rate``, ``only_frame_type``, ``seed``. With
    ``line_time`` answers take as long as the wire would.
    """

    #: Request kinds by name, as ``requests()`` gives their numbers.
    FRAME_TYPES = dict(_tavo.FRAME_TYPES)

    def __init__(self, drives, faults=None, line_time=False, com=None):
        self._native = _tavo.Simulator(list(drives), faults, line_time, com)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    @property
    def com(self):
        """The COM number the simulated line is registered as."""
        return self._native.com

    @property
    def device(self):
        """The pseudo-terminal of the line (for a gateway such as socat or ser2net)."""
        return self._native.device

    def close(self):
        self._native.close()

    def hang_up(self):
        """Pulls the plug: the line's next exchange fails."""
        self._native.hang_up()

    def replug(self):
        self._native.replug()

    def set_faults(self, faults):
        self._native.set_faults(dict(faults))

    def counts(self):
        """Requests, answers and the faults applied so far."""
        return self._native.counts()

    def requests(self):
        """Every sound request heard, as (slave, frame type), in order."""
        return self._native.requests()

    def drive_state(self, slave):
        """The simulated drive as it is (not as the line reported it)."""
        return self._native.drive_state(slave)

    def alarm(self, slave, bit=None):
        """Raises an alarm in the simulated drive."""
        self._native.alarm(slave, bit)

    def silence(self, slave, silent=True):
        """The drive stops hearing the line (as if its cable were pulled)."""
        self._native.silence(slave, silent)

    def sent(self, request, slave=None):
        """How many requests of a kind (a name of FRAME_TYPES) the simulator heard, of one slave or all."""
        frame = self.FRAME_TYPES[request]
        return sum(1 for s, t in self.requests() if t == frame and (slave is None or s == slave))
