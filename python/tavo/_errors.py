"""The exceptions of the tavo package."""


class TavoError(Exception):
    """Base of the errors that the line and the drives raise."""


class CommandError(TavoError):
    """A drive command failed: the drive refused it or its answer never came sound.

    ``command`` names the command, ``code`` is its return code (0 when the
    core gave none), ``code_name`` the code's name and ``text`` what it means.
    A command that changes the drive's state is never sent twice; when its
    answer was lost, the drive may have acted.
    """

    def __init__(self, command, code, code_name, text):
        self.command = command
        self.code = code
        self.code_name = code_name
        self.text = text
        if code:
            message = f"{command} returned {code_name} [0x{code:02X}]: {text}"
        else:
            message = f"{command}: {text}"
        super().__init__(message)

    def __reduce__(self):
        return (type(self), (self.command, self.code, self.code_name, self.text))


class LineLost(TavoError):
    """The line went away: the converter was unplugged or the port stopped working."""


class NoConverter(TavoError):
    """No communication converter could be opened on that port."""


class NoDrive(TavoError):
    """No drive answered on the line, or none is at that slave number."""


class FileError(TavoError):
    """A drive file is missing, damaged or of another model; nothing of it was sent."""


class WaitTimeout(TavoError, TimeoutError):
    """A wait for the drive (a move's end, a record's trigger) ran out of time."""
