"""Scenario settings and the request record, shared by all connection threads."""

import base64
import copy
import hashlib
import threading

from device_codes import DeviceCodes

DEFAULTS = {
    "facebook_logged_in": False,
    "facebook_outcome": "approve",
    "facebook_token": "EMUTOKEN123abc",
    "facebook_expires_in": "3600",
    "facebook_session": "persistent",
    "facebook_state": "echo",
    "auto_submit": False,
    "delay_ms": 0,
    "drop_paths": [],
    "upload_status": 200,
    "upload_body": '{"id_str":"1","text":"ok"}',
    "upload_drop": False,
    "api_status": 200,
    "api_body": None,
    "twitter_callback": "https://127.0.0.2:{port}/twitter/callback",
    "twitter_outcome": "approve",
    "device_outcome": "approve",
    "device_pending_polls": 0,
    "device_too_fast_polls": 0,
    "device_interval": 5,
    "device_expires_in": 420,
}

_CHOICES = {
    "facebook_outcome": ("approve", "error"),
    "twitter_outcome": ("approve", "refuse"),
    "facebook_session": ("persistent", "session"),
    "facebook_state": ("echo", "forged", "missing"),
    "device_outcome": ("approve", "decline", "expire", "error", "not_json"),
}

_STATUS_KEYS = ("upload_status", "api_status")
# Whole seconds, as the service gives them; a zero would be no answer of its.
_SECONDS_KEYS = ("device_interval", "device_expires_in")

# Bodies above this size are summarised by hash only, to keep listings small.
INLINE_BODY_LIMIT = 1024 * 1024


class ScenarioError(ValueError):
    pass


def _check(key, value):
    default = DEFAULTS[key]
    if key == "api_body":
        ok = value is None or isinstance(value, str)
    elif key == "drop_paths":
        ok = isinstance(value, list) and all(isinstance(p, str) for p in value)
    elif isinstance(default, bool):
        ok = isinstance(value, bool)
    elif isinstance(default, int):
        # bool is an int subclass; a stray true must not become status 1.
        ok = isinstance(value, int) and not isinstance(value, bool) and value >= 0
    else:
        ok = isinstance(value, type(default))
    if not ok:
        raise ScenarioError(f"bad value for {key}: {value!r}")
    if key in _CHOICES and value not in _CHOICES[key]:
        raise ScenarioError(f"{key} must be one of {', '.join(_CHOICES[key])}")
    if key in _STATUS_KEYS and not 100 <= value <= 599:
        raise ScenarioError(f"{key} must be an HTTP status code")
    if key in _SECONDS_KEYS and value < 1:
        raise ScenarioError(f"{key} must be at least 1 second")


def build_scenario(overrides):
    if not isinstance(overrides, dict):
        raise ScenarioError("scenario must be a JSON object")
    unknown = sorted(set(overrides) - set(DEFAULTS))
    if unknown:
        raise ScenarioError(f"unknown scenario keys: {', '.join(unknown)}")
    for key, value in overrides.items():
        _check(key, value)
    scenario = copy.deepcopy(DEFAULTS)
    scenario.update(copy.deepcopy(overrides))
    return scenario


def describe_request(seq, request):
    body = request.body
    entry = {
        "seq": seq,
        "scheme": request.scheme,
        "host": request.header("host") or "",
        "method": request.method,
        "path": request.path,
        "query": request.query,
        "headers": request.joined_headers(),
        "body_size": len(body),
        "body_sha256": hashlib.sha256(body).hexdigest(),
    }
    if len(body) <= INLINE_BODY_LIMIT:
        entry["body_b64"] = base64.b64encode(body).decode("ascii")
    return entry


class State:
    def __init__(self):
        self._lock = threading.Lock()
        self._scenario = build_scenario({})
        self._records = []
        self._refused_handshakes = 0
        self.devices = DeviceCodes()

    def scenario(self):
        with self._lock:
            return copy.deepcopy(self._scenario)

    def set_scenario(self, overrides):
        scenario = build_scenario(overrides)
        with self._lock:
            self._scenario = scenario
        return copy.deepcopy(scenario)

    def record(self, request):
        with self._lock:
            self._records.append(describe_request(len(self._records) + 1, request))

    def records(self, path=None):
        with self._lock:
            entries = list(self._records)
        if path is not None:
            entries = [e for e in entries if e["path"] == path]
        return entries

    def refused_handshake(self):
        with self._lock:
            self._refused_handshakes += 1

    def refused_handshakes(self):
        with self._lock:
            return self._refused_handshakes

    def reset(self):
        with self._lock:
            self._records = []
            self._refused_handshakes = 0
            self._scenario = build_scenario({})
        self.devices.reset()
