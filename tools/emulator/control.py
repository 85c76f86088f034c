"""The /_emulator/ API that tests use to steer the emulator and read back its traffic."""

import json

from messages import Response

PREFIX = "/_emulator/"


class Control:
    def __init__(self, state, cert_path):
        self._state = state
        self._cert_path = cert_path

    def handle(self, request):
        route = (request.method, request.path[len(PREFIX):])
        if route == ("GET", "scenario"):
            return Response.json(self._state.scenario())
        if route == ("POST", "scenario"):
            return self._set_scenario(request)
        if route == ("GET", "requests"):
            return Response.json(self._state.records(request.params.get("path")))
        if route == ("GET", "refused_handshakes"):
            return Response.json({"count": self._state.refused_handshakes()})
        if route == ("POST", "reset"):
            self._state.reset()
            return Response.json({})
        if route == ("GET", "ca.pem"):
            with open(self._cert_path, "rb") as f:
                return Response(200, f.read(), "application/x-pem-file")
        return Response.json({"error": f"no control endpoint {request.method} {request.path}"}, 404)

    def _set_scenario(self, request):
        try:
            overrides = json.loads(request.body or b"{}")
            return Response.json(self._state.set_scenario(overrides))
        except ValueError as e:  # bad JSON or a rejected scenario
            return Response.json({"error": str(e)}, status=400)
