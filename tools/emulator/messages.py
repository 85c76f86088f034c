"""The request and response shapes that pages and the control API work with."""

import json
import urllib.parse


class Request:
    def __init__(self, scheme, method, target, headers, body):
        self.scheme = scheme
        self.method = method
        if not target.startswith("/"):  # absolute form, as sent to a proxy
            parts = urllib.parse.urlsplit(target)
            target = urllib.parse.urlunsplit(("", "", parts.path or "/", parts.query, ""))
        self.path, _, self.query = target.partition("?")
        self.headers = headers  # list of (name, value) in arrival order
        self.body = body
        self.params = dict(urllib.parse.parse_qsl(self.query, keep_blank_values=True))

    def header(self, name):
        values = self.header_values(name)
        return ", ".join(values) if values else None

    def header_values(self, name):
        name = name.lower()
        return [v for k, v in self.headers if k.lower() == name]

    def joined_headers(self):
        joined = {}
        for name, value in self.headers:
            key = name.lower()
            joined[key] = f"{joined[key]}, {value}" if key in joined else value
        return joined

    def cookie(self, name):
        for line in self.header_values("cookie"):
            for pair in line.split(";"):
                key, _, value = pair.strip().partition("=")
                if key == name:
                    return value
        return None

    def form(self):
        text = self.body.decode("utf-8", "replace")
        return dict(urllib.parse.parse_qsl(text, keep_blank_values=True))


class Response:
    def __init__(self, status, body=b"", content_type=None, headers=None):
        self.status = status
        self.body = body
        self.content_type = content_type
        self.headers = list(headers or [])

    @classmethod
    def html(cls, text, status=200):
        return cls(status, text.encode("utf-8"), "text/html; charset=utf-8")

    @classmethod
    def json(cls, value, status=200):
        return cls.json_text(json.dumps(value), status)

    @classmethod
    def json_text(cls, text, status=200):
        return cls(status, text.encode("utf-8"), "application/json")

    @classmethod
    def redirect(cls, location, headers=None):
        return cls(302, headers=[("Location", location)] + list(headers or []))


# Returned by a page to have the connection closed without an answer.
DROP = object()
