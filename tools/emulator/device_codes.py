"""The codes of Facebook's login for devices that the emulator has handed out, shared by
all connection threads."""

import secrets
import threading
import time

# As the service spells its user codes: no letters or digits that look alike.
_USER_CODE_LETTERS = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789"


class DeviceCode:
    def __init__(self, interval, expires_in):
        self.code = "EMUDEVICE" + secrets.token_hex(16)
        self.user_code = "".join(secrets.choice(_USER_CODE_LETTERS) for _ in range(8))
        self.interval = interval
        self.expires_at = time.monotonic() + expires_in
        # A poll sooner than the interval after the last one (or the code) is too fast.
        self.last_poll = time.monotonic()
        self.polls = 0
        self.entered = False


class DeviceCodes:
    def __init__(self):
        self._lock = threading.Lock()
        self._codes = {}

    def issue(self, interval, expires_in):
        code = DeviceCode(interval, expires_in)
        with self._lock:
            self._codes[code.code] = code
        return code

    def poll(self, code, answer):
        """Calls answer(entry) for the code under the lock, or answer(None)."""
        with self._lock:
            return answer(self._codes.get(code))

    def enter(self, user_code):
        """Marks the code the user entered; False when no code has it."""
        with self._lock:
            for code in self._codes.values():
                if code.user_code == user_code.strip().upper():
                    code.entered = True
                    return True
        return False

    def latest_user_code(self):
        with self._lock:
            codes = list(self._codes.values())
        return codes[-1].user_code if codes else ""

    def reset(self):
        with self._lock:
            self._codes = {}
