"""The listener: plain HTTP and TLS on one port, one thread per connection."""

import email.utils
import errno
import http
import http.server
import socket
import socketserver
import ssl
import sys
import threading
import time

import routes
from control import PREFIX, Control
from messages import DROP, Request, Response
from state import State

TLS_HANDSHAKE = 0x16  # first byte of a TLS record carrying a ClientHello
IDLE_TIMEOUT_SECONDS = 60
_MAX_LINE = 65536


class BadRequest(Exception):
    pass


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "ParlevoEmulator/1"
    timeout = IDLE_TIMEOUT_SECONDS

    def setup(self):
        super().setup()
        self.scheme = "https" if isinstance(self.connection, ssl.SSLSocket) else "http"

    def do_GET(self):
        self._serve()

    do_HEAD = do_POST = do_PUT = do_PATCH = do_DELETE = do_OPTIONS = do_GET

    def _serve(self):
        emulator = self.server.emulator
        try:
            body = self._read_body()
        except BadRequest as e:
            self.close_connection = True
            self._send(Response.json({"error": str(e)}, status=400))
            return
        request = Request(self.scheme, self.command, self.path, self.headers.items(), body)
        if request.path.startswith(PREFIX):
            self._send(emulator.control.handle(request))
            return
        emulator.state.record(request)
        scenario = emulator.state.scenario()
        if scenario["delay_ms"]:
            time.sleep(scenario["delay_ms"] / 1000)
        if request.path in scenario["drop_paths"]:
            self._drop()
            return
        page = routes.find(request)
        response = page(request, routes.Context(scenario, emulator.port, emulator.state.devices))
        if response is DROP:
            self._drop()
        else:
            self._send(response, head=request.method == "HEAD")

    def _read_body(self):
        coding = self.headers.get("Transfer-Encoding")
        if coding is not None:
            if coding.split(",")[-1].strip().lower() != "chunked":
                raise BadRequest(f"unsupported Transfer-Encoding {coding}")
            return self._read_chunked()
        length = self.headers.get("Content-Length")
        if length is None:
            return b""
        if not length.strip().isdigit():
            raise BadRequest(f"bad Content-Length {length}")
        return self._read_exact(int(length))

    def _read_exact(self, size):
        data = self.rfile.read(size)
        if len(data) != size:
            raise BadRequest("connection closed inside the body")
        return data

    def _read_line(self):
        line = self.rfile.readline(_MAX_LINE + 1)
        if not line.endswith(b"\n") or len(line) > _MAX_LINE:
            raise BadRequest("bad chunk framing")
        return line

    def _read_chunked(self):
        chunks = []
        while True:
            size_text = self._read_line().split(b";", 1)[0].strip()
            try:
                size = int(size_text, 16)
            except ValueError:
                raise BadRequest(f"bad chunk size {size_text!r}") from None
            if size == 0:
                break
            chunks.append(self._read_exact(size))
            if self._read_line().strip():
                raise BadRequest("chunk longer than its size")
        while self._read_line().strip():  # trailers carry nothing we record
            pass
        return b"".join(chunks)

    def _send(self, response, head=False):
        try:
            phrase = http.HTTPStatus(response.status).phrase
        except ValueError:
            phrase = "Status"
        headers = [
            ("Server", self.version_string()),
            ("Date", email.utils.formatdate(usegmt=True)),
            ("Cache-Control", "no-store"),
            ("Content-Length", str(len(response.body))),
        ]
        if response.content_type:
            headers.append(("Content-Type", response.content_type))
        headers += response.headers
        if self.close_connection:
            headers.append(("Connection", "close"))
        lines = [f"HTTP/1.1 {response.status} {phrase}"] + [f"{k}: {v}" for k, v in headers]
        head_bytes = ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")
        # One write per answer: header and body in separate segments slow keep-alive clients.
        self.wfile.write(head_bytes if head else head_bytes + response.body)
        self.log_request(response.status)

    def _drop(self):
        self.close_connection = True
        self.log_message("%s %s dropped", self.command, self._path_only())

    def _path_only(self):
        return getattr(self, "path", "").split("?", 1)[0]

    def log_request(self, code="-", size="-"):
        # The query can carry tokens, so only the path is logged.
        self.log_message("%s %s %s", getattr(self, "command", None), self._path_only(), code)

    def log_message(self, format, *args):
        if not self.server.emulator.quiet:
            sys.stderr.write(f"emulator: {self.scheme} {format % args}\n")


class Listener(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    block_on_close = False  # idle keep-alive connections must not hold up a stop
    allow_reuse_address = True

    def __init__(self, address, emulator):
        self.emulator = emulator
        super().__init__(address, Handler)

    def finish_request(self, sock, client_address):
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        sock.settimeout(IDLE_TIMEOUT_SECONDS)
        try:
            first = sock.recv(1, socket.MSG_PEEK)
            if not first:
                return
            if first[0] != TLS_HANDSHAKE:
                self.RequestHandlerClass(sock, client_address, self)
                return
        except OSError as e:
            self._note(f"connection from {client_address[0]} failed: {e}")
            return
        try:
            conn = self.emulator.tls.wrap_socket(sock, server_side=True)
        except OSError as e:  # e.g. a client refusing the certificate
            self.emulator.state.refused_handshake()
            self._note(f"handshake from {client_address[0]} failed: {e}")
            return
        try:
            self.RequestHandlerClass(conn, client_address, self)
        finally:
            conn.close()

    def handle_error(self, request, client_address):
        self._note(f"error on a connection from {client_address[0]}: {sys.exc_info()[1]!r}")

    def _note(self, text):
        if not self.emulator.quiet:
            sys.stderr.write(f"emulator: {text}\n")


class Emulator:
    def __init__(self, addresses, port, cert_path, key_path, quiet):
        self.quiet = quiet
        self.state = State()
        self.control = Control(self.state, cert_path)
        self.tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.tls.minimum_version = ssl.TLSVersion.TLSv1_2
        self.tls.load_cert_chain(cert_path, key_path)
        self.tls.set_alpn_protocols(["http/1.1"])
        self._listeners = self._bind(addresses, port)
        self.port = self._listeners[0].server_address[1]
        self._threads = []

    def _bind(self, addresses, port):
        # With port 0 the first address picks one; another process may hold it on the
        # other addresses, so try a few picks before giving up.
        attempts = 20 if port == 0 else 1
        for attempt in range(attempts):
            listeners = []
            try:
                chosen = port
                for address in addresses:
                    listener = Listener((address, chosen), self)
                    listeners.append(listener)
                    chosen = listener.server_address[1]
                return listeners
            except OSError as e:
                for listener in listeners:
                    listener.server_close()
                if e.errno != errno.EADDRINUSE or attempt == attempts - 1:
                    raise

    def start(self):
        for listener in self._listeners:
            thread = threading.Thread(target=listener.serve_forever, args=(0.2,), daemon=True)
            thread.start()
            self._threads.append(thread)

    def stop(self):
        for listener in self._listeners:
            listener.shutdown()
            listener.server_close()
        for thread in self._threads:
            thread.join()
