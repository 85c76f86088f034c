"""Self-test of the service emulator, run against a spawned instance on loopback.

From the repository root: python3 -m unittest tools/emulator/test_emulator.py
"""

import base64
import hashlib
import html.parser
import http.client
import json
import os
import select
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

EMULATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "emulator.py")
START_TIMEOUT = 30
DENIED = (
    "error_reason=user_denied&error=access_denied"
    "&error_description=The+user+denied+your+request."
)


def start_emulator(*args):
    """Starts the emulator and returns (process, port) once it says it is listening."""
    proc = subprocess.Popen(
        [sys.executable, EMULATOR, "--quiet", *args],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
    )
    ready, _, _ = select.select([proc.stdout], [], [], START_TIMEOUT)
    line = proc.stdout.readline() if ready else ""
    if not line.startswith("emulator listening on "):
        proc.kill()
        _, err = proc.communicate()
        raise RuntimeError(f"emulator did not start: {line!r} {err}")
    return proc, int(line.rsplit(" ", 1)[1])


def stop_emulator(proc):
    proc.send_signal(signal.SIGTERM)
    try:
        proc.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
    return proc.returncode


class PageParser(html.parser.HTMLParser):
    """Collects what the tests look at: the title, elements by id, scripts, inputs."""

    def __init__(self, text):
        super().__init__()
        self.title = ""
        self.by_id = {}
        self.inputs = {}
        self.scripts = ""
        self._in = None
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        attrs["tag"] = tag
        if "id" in attrs:
            self.by_id[attrs["id"]] = attrs
        if tag == "input" and "name" in attrs:
            self.inputs[attrs["name"]] = attrs
        self._in = tag

    def handle_endtag(self, tag):
        self._in = None

    def handle_data(self, data):
        if self._in == "title":
            self.title += data
        elif self._in == "script":
            self.scripts += data


class EmulatorTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.state_dir = tempfile.mkdtemp(prefix="emulator-test-")
        cls.proc, cls.port = start_emulator("--port", "0", "--state-dir", cls.state_dir)
        cls.ca_file = os.path.join(cls.state_dir, "cert.pem")

    @classmethod
    def tearDownClass(cls):
        stop_emulator(cls.proc)
        shutil.rmtree(cls.state_dir, ignore_errors=True)

    def setUp(self):
        self.call("POST", "/_emulator/reset")

    # --- helpers -------------------------------------------------------------

    def tls_context(self):
        return ssl.create_default_context(cafile=self.ca_file)

    def connection(self, tls=False, host="127.0.0.1"):
        if tls:
            return http.client.HTTPSConnection(host, self.port, timeout=10, context=self.tls_context())
        return http.client.HTTPConnection(host, self.port, timeout=10)

    def call(self, method, path, body=None, headers=None, tls=False, host="127.0.0.1"):
        conn = self.connection(tls, host)
        try:
            conn.request(method, path, body=body, headers=headers or {})
            response = conn.getresponse()
            return response.status, response.headers, response.read()
        finally:
            conn.close()

    def control(self, method, path, value=None):
        body = None if value is None else json.dumps(value)
        status, _, data = self.call(method, "/_emulator/" + path, body=body)
        return status, json.loads(data)

    def set_scenario(self, **overrides):
        status, scenario = self.control("POST", "scenario", overrides)
        self.assertEqual(status, 200, scenario)
        return scenario

    def records(self, path=None):
        query = "?" + urllib.parse.urlencode({"path": path}) if path else ""
        return self.control("GET", "requests" + query)[1]

    def page(self, path, **kwargs):
        status, headers, body = self.call("GET", path, **kwargs)
        self.assertEqual(status, 200, path)
        self.assertEqual(headers["Cache-Control"], "no-store")
        return PageParser(body.decode("utf-8"))

    def assert_dropped(self, method, path, body=None, tls=False):
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionError, ssl.SSLError)):
            self.call(method, path, body=body, tls=tls)

    def authorize_query(self, redirect_uri="https://127.0.0.1/connect/login_success.html"):
        return urllib.parse.urlencode({
            "client_id": "4242", "redirect_uri": redirect_uri, "scope": "publish_actions",
            "type": "user_agent", "display": "popup",
        })

    # --- listener ------------------------------------------------------------

    def test_plain_and_tls_on_one_port_for_each_address(self):
        cases = [(host, tls) for host in ("127.0.0.1", "127.0.0.2") for tls in (False, True)]
        for host, tls in cases:
            with self.subTest(host=host, tls=tls):
                self.page("/connect/login_success.html", tls=tls, host=host)
        seen = [(r["host"], r["scheme"]) for r in self.records()]
        expected = [(f"{h}:{self.port}", "https" if t else "http") for h, t in cases]
        self.assertEqual(seen, expected)

    def test_certificate_is_its_own_trust_anchor_with_host_checking(self):
        cases = [
            ("127.0.0.1", "127.0.0.1", True),
            ("127.0.0.2", "127.0.0.2", True),
            ("127.0.0.1", "localhost", True),
            ("127.0.0.1", "wrong.example", False),
        ]
        for address, name, accepted in cases:
            with self.subTest(name=name):
                raw = socket.create_connection((address, self.port), timeout=10)
                try:
                    if not accepted:
                        with self.assertRaises(ssl.SSLCertVerificationError):
                            self.tls_context().wrap_socket(raw, server_hostname=name)
                        continue
                    with self.tls_context().wrap_socket(raw, server_hostname=name) as tls:
                        self.assertIn(tls.version(), ("TLSv1.2", "TLSv1.3"))
                        cert = tls.getpeercert()
                finally:
                    raw.close()
                self.assertIn((("commonName", "Parlevo emulator"),), cert["subject"])
                self.assertEqual(cert["subject"], cert["issuer"])
                days = (ssl.cert_time_to_seconds(cert["notAfter"])
                        - ssl.cert_time_to_seconds(cert["notBefore"])) / 86400
                self.assertEqual(days, 30)
                self.assertEqual(
                    set(cert["subjectAltName"]),
                    {("IP Address", "127.0.0.1"), ("IP Address", "127.0.0.2"), ("DNS", "localhost")},
                )
        self.assertEqual(sorted(os.listdir(self.state_dir)), ["cert.pem", "key.pem"])
        _, _, pem = self.call("GET", "/_emulator/ca.pem")
        with open(self.ca_file, "rb") as f:
            self.assertEqual(pem, f.read())

    def test_counts_refused_handshakes_until_reset(self):
        def refused():
            return self.control("GET", "refused_handshakes")[1]["count"]

        with socket.create_connection(("127.0.0.1", self.port), timeout=10) as raw:
            with self.assertRaises(ssl.SSLCertVerificationError):
                self.tls_context().wrap_socket(raw, server_hostname="wrong.example")
        deadline = time.monotonic() + 5
        while refused() == 0 and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertEqual(refused(), 1)
        self.page("/connect/login_success.html", tls=True)
        self.assertEqual(refused(), 1)
        self.call("POST", "/_emulator/reset")
        self.assertEqual(refused(), 0)

    def test_keep_alive_serves_several_requests_on_one_connection(self):
        for tls in (False, True):
            with self.subTest(tls=tls):
                conn = self.connection(tls)
                try:
                    conn.request("GET", "/intent/tweet/complete")
                    conn.getresponse().read()
                    first_socket = conn.sock
                    self.assertIsNotNone(first_socket, "server closed a keep-alive connection")
                    conn.request("POST", "/impression.php", body=b"x=1")
                    response = conn.getresponse()
                    self.assertEqual((response.status, response.read()), (200, b"{}"))
                    self.assertIs(conn.sock, first_socket)
                finally:
                    conn.close()

    # --- control API ---------------------------------------------------------

    def test_requests_are_recorded_with_headers_and_bodies(self):
        conn = self.connection(tls=True)
        body = b"status=hello&x=\x00\xff"
        conn.putrequest("POST", "/api/echo?a=1&b=%20")
        conn.putheader("X-Repeated", "one")
        conn.putheader("X-Repeated", "two")
        conn.putheader("Content-Length", str(len(body)))
        conn.endheaders(body)
        conn.getresponse().read()
        conn.close()
        chunks = [b"first,", b"second,", b"third"]
        plain = self.connection()
        plain.request("POST", "/impression.php", body=iter(chunks), encode_chunked=True)
        plain.getresponse().read()
        plain.close()

        first, second = self.records()
        self.assertEqual(
            {k: first[k] for k in ("seq", "scheme", "method", "path", "query", "body_size")},
            {"seq": 1, "scheme": "https", "method": "POST", "path": "/api/echo",
             "query": "a=1&b=%20", "body_size": len(body)},
        )
        self.assertEqual(first["host"], f"127.0.0.1:{self.port}")
        self.assertEqual(first["headers"]["x-repeated"], "one, two")
        self.assertEqual(base64.b64decode(first["body_b64"]), body)
        self.assertEqual(first["body_sha256"], hashlib.sha256(body).hexdigest())
        self.assertEqual(second["seq"], 2)
        self.assertEqual(second["headers"]["transfer-encoding"], "chunked")
        self.assertEqual(base64.b64decode(second["body_b64"]), b"".join(chunks))
        self.assertEqual([r["path"] for r in self.records("/impression.php")], ["/impression.php"])

        self.control("POST", "reset")
        self.assertEqual(self.records(), [])

    def test_scenario_merges_over_defaults_and_resets(self):
        _, defaults = self.control("GET", "scenario")
        self.assertEqual(defaults["facebook_token"], "EMUTOKEN123abc")
        self.assertEqual(defaults["twitter_callback"], "https://127.0.0.2:{port}/twitter/callback")

        changed = self.set_scenario(facebook_token="T2", drop_paths=["/x"])
        self.assertEqual(changed, {**defaults, "facebook_token": "T2", "drop_paths": ["/x"]})
        self.assertEqual(self.control("GET", "scenario")[1], changed)
        # Each setting starts from the defaults, not from the previous scenario.
        self.assertEqual(self.set_scenario(auto_submit=True), {**defaults, "auto_submit": True})
        self.assertEqual(self.set_scenario(), defaults)

        for bad in ({"no_such_key": 1}, {"delay_ms": "5"}, {"upload_status": True},
                    {"facebook_outcome": "maybe"}, {"facebook_session": "forever"},
                    {"drop_paths": "/x"}, [1]):
            with self.subTest(bad=bad):
                self.assertEqual(self.control("POST", "scenario", bad)[0], 400)
        self.assertEqual(self.control("GET", "scenario")[1], defaults)

        self.set_scenario(upload_status=500)
        self.control("POST", "reset")
        self.assertEqual(self.control("GET", "scenario")[1], defaults)

        self.set_scenario(delay_ms=200)
        started = time.monotonic()
        self.page("/twitter/callback")
        self.assertGreaterEqual(time.monotonic() - started, 0.2)

    # --- Facebook ------------------------------------------------------------

    def test_facebook_authorize_redirects_when_logged_in(self):
        redirect = "https://127.0.0.1/connect/login_success.html"
        path = "/oauth/authorize?" + self.authorize_query(redirect)
        token = f"{redirect}#access_token=EMUTOKEN123abc&expires_in=3600"
        cases = [
            ("scenario", {"facebook_logged_in": True}, {}, token),
            ("cookie", {}, {"Cookie": "a=b; emu_session=1"}, token),
            ("custom token", {"facebook_logged_in": True, "facebook_token": "AbC",
                              "facebook_expires_in": "60"}, {},
             f"{redirect}#access_token=AbC&expires_in=60"),
            ("no expiry", {"facebook_logged_in": True, "facebook_expires_in": ""}, {},
             f"{redirect}#access_token=EMUTOKEN123abc"),
            ("denied", {"facebook_logged_in": True, "facebook_outcome": "error"}, {},
             f"{redirect}#{DENIED}"),
        ]
        for name, scenario, headers, location in cases:
            with self.subTest(name):
                self.set_scenario(**scenario)
                status, response_headers, _ = self.call("GET", path, headers=headers, tls=True)
                self.assertEqual(status, 302)
                self.assertEqual(response_headers["Location"], location)
                self.assertEqual(response_headers["Cache-Control"], "no-store")

    def test_facebook_state_comes_back_after_the_token_or_the_error(self):
        redirect = "http://127.0.0.1:29517/facebook/login"
        query = self.authorize_query(redirect) + "&state=ab%2Bc"
        token = f"{redirect}#access_token=EMUTOKEN123abc&expires_in=3600"
        forged = "&state=" + "0" * 32
        cases = [
            ("echo", {}, f"{token}&state=ab%2Bc"),
            ("echo after an error", {"facebook_outcome": "error"}, f"{redirect}#{DENIED}&state=ab%2Bc"),
            ("forged", {"facebook_state": "forged"}, token + forged),
            ("missing", {"facebook_state": "missing"}, token),
        ]
        for name, scenario, location in cases:
            with self.subTest(name):
                self.set_scenario(facebook_logged_in=True, **scenario)
                _, headers, _ = self.call("GET", "/oauth/authorize?" + query)
                self.assertEqual(headers["Location"], location)
                form = urllib.parse.urlencode({"redirect_uri": redirect, "state": "ab+c"})
                _, headers, _ = self.call(
                    "POST", "/login", body=form,
                    headers={"Content-Type": "application/x-www-form-urlencoded"})
                self.assertEqual(headers["Location"], location)

    def test_facebook_reauthenticate_asks_for_the_password_again(self):
        self.set_scenario(facebook_logged_in=True)
        page = self.page("/oauth/authorize?" + self.authorize_query() + "&auth_type=reauthenticate")
        self.assertEqual(page.title, "Log in")
        self.assertEqual(page.inputs["auth_type"]["value"], "reauthenticate")

    def test_facebook_login_page_posts_to_login_which_sets_the_session(self):
        redirect = "https://127.0.0.1/connect/login_success.html?x=1"
        page = self.page("/oauth/authorize?" + self.authorize_query(redirect), tls=True)
        self.assertEqual(page.title, "Log in")
        self.assertEqual((page.by_id["login"]["method"], page.by_id["login"]["action"]),
                         ("post", "/login"))
        self.assertEqual(page.inputs["redirect_uri"]["value"], redirect)
        self.assertEqual(page.inputs["client_id"]["value"], "4242")
        self.assertIn("email", page.inputs)
        self.assertIn("pass", page.inputs)
        self.assertNotIn("visibilityState", page.scripts)

        self.set_scenario(auto_submit=True)
        page = self.page("/oauth/authorize?" + self.authorize_query(redirect))
        self.assertIn("visibilityState", page.scripts)

        persistent = "emu_session=1; Path=/; Max-Age=31536000"
        cases = [
            ("approve", {}, "access_token=EMUTOKEN123abc&expires_in=3600", persistent),
            ("error", {"facebook_outcome": "error"}, DENIED, persistent),
            ("session cookie", {"facebook_session": "session"},
             "access_token=EMUTOKEN123abc&expires_in=3600", "emu_session=1; Path=/"),
        ]
        for name, scenario, fragment, cookie in cases:
            with self.subTest(name):
                self.set_scenario(**scenario)
                form = urllib.parse.urlencode({**{k: v["value"] for k, v in page.inputs.items()
                                                  if v.get("type") == "hidden"},
                                               "email": "a@b.c", "pass": "p"})
                status, headers, _ = self.call(
                    "POST", "/login", body=form, tls=True,
                    headers={"Content-Type": "application/x-www-form-urlencoded"},
                )
                self.assertEqual(status, 302)
                self.assertEqual(headers["Set-Cookie"], cookie)
                self.assertEqual(headers["Location"], f"{redirect}#{fragment}")

    def test_facebook_dialog_buttons_lead_back_to_redirect_uri(self):
        base = f"https://127.0.0.1:{self.port}/dialog/return"
        cases = [
            (base, f"{base}?post_id=123_456", f"{base}?error_code=4201"),
            (f"{base}?k=v", f"{base}?k=v&post_id=123_456", f"{base}?k=v&error_code=4201"),
        ]
        for redirect, share, cancel in cases:
            with self.subTest(redirect=redirect):
                query = urllib.parse.urlencode({"app_id": "4242", "redirect_uri": redirect})
                page = self.page(f"/dialog/feed?{query}", tls=True)
                self.assertEqual(page.title, "Post to Facebook")
                self.assertEqual(page.by_id["message"]["tag"], "textarea")
                self.assertEqual(page.by_id["share"]["href"], share)
                self.assertEqual(page.by_id["cancel"]["href"], cancel)
                self.assertEqual(page.scripts, "")
        self.set_scenario(auto_submit=True)
        self.assertIn('getElementById("share").click()', self.page("/dialog/apprequests").scripts)
        self.assertEqual(self.page("/dialog/return?post_id=1").title, "Emulator page /dialog/return")

    def test_fixed_small_pages(self):
        for path, title in (("/connect/login_success.html?x=1", "Success"),
                            ("/connect/uiserver.php", "Facebook"),
                            ("/twitter/callback?oauth_token=T", "Twitter"),
                            ("/intent/tweet/complete?latest_status_id=1", "Tweet posted"),
                            ("/some/where/else", "Emulator page /some/where/else")):
            with self.subTest(path):
                self.assertEqual(self.page(path).title, title)
        status, _, body = self.call("POST", "/impression.php", body="a=1")
        self.assertEqual((status, body), (200, b"{}"))
        self.assertEqual(self.call("POST", "/no/such/endpoint", body="")[0], 404)

    # --- Facebook login for devices -------------------------------------------

    def device_post(self, path, **form):
        status, _, body = self.call(
            "POST", path, body=urllib.parse.urlencode(form),
            headers={"Content-Type": "application/x-www-form-urlencoded"}, tls=True)
        return status, body

    def device_code(self, **scenario):
        self.set_scenario(device_interval=1, **scenario)
        status, body = self.device_post("/device/login", access_token="4242|CLIENT", scope="email")
        self.assertEqual(status, 200, body)
        return json.loads(body)

    def poll(self, code, wait=1.05):
        time.sleep(wait)
        status, body = self.device_post("/device/login_status", access_token="4242|CLIENT",
                                        code=code["code"])
        try:
            return status, json.loads(body)
        except ValueError:
            return status, body

    def subcode(self, answer):
        return answer[1]["error"].get("error_subcode") if isinstance(answer[1], dict) else None

    def test_device_login_gives_a_code_and_the_address_to_enter_it(self):
        code = self.device_code()
        self.assertEqual(set(code), {"code", "user_code", "verification_uri", "expires_in",
                                     "interval"})
        self.assertEqual(code["verification_uri"], f"https://127.0.0.1:{self.port}/device")
        self.assertEqual((code["expires_in"], code["interval"]), (420, 1))
        self.assertRegex(code["user_code"], "^[A-HJ-NP-Z2-9]{8}$")
        for token in ("", "4242", "4242|", "|CLIENT"):
            with self.subTest(token):
                status, body = self.device_post("/device/login", access_token=token)
                self.assertEqual(status, 400)
                self.assertEqual(json.loads(body)["error"]["code"], 190)

    def test_device_code_entered_on_the_page_approves_the_login(self):
        code = self.device_code(device_pending_polls=1)
        self.assertEqual(self.subcode(self.poll(code)), 1349174)
        self.assertEqual(self.subcode(self.poll(code)), 1349174)  # not entered yet
        form = self.page("/device", tls=True)
        self.assertEqual(form.by_id["device"]["action"], "/device")
        self.assertEqual(form.inputs["user_code"]["value"], "")
        status, _ = self.device_post("/device", user_code="WRONG123")
        self.assertEqual(status, 400)
        status, _ = self.device_post("/device", user_code=code["user_code"].lower())
        self.assertEqual(status, 200)
        self.assertEqual(self.poll(code), (200, {"access_token": "EMUTOKEN123abc",
                                                 "expires_in": 3600}))

    def test_device_auto_submit_fills_in_the_latest_code(self):
        code = self.device_code(auto_submit=True)
        page = self.page("/device", tls=True)
        self.assertEqual(page.inputs["user_code"]["value"], code["user_code"])
        self.assertIn("continue", page.scripts)
        self.assertEqual(self.subcode(self.poll(code)), 1349174)  # until the page posts it

    def test_device_login_status_answers_each_outcome(self):
        cases = [
            ("decline", 400, None, "The user declined the login."),
            ("expire", 400, 1349152, None),
            ("error", 500, None, "An unknown error has occurred."),
        ]
        for outcome, status, subcode, message in cases:
            with self.subTest(outcome):
                code = self.device_code(device_outcome=outcome)
                self.device_post("/device", user_code=code["user_code"])
                answer = self.poll(code)
                self.assertEqual(answer[0], status)
                self.assertEqual(self.subcode(answer), subcode)
                if message:
                    self.assertEqual(answer[1]["error"]["message"], message)
        code = self.device_code(device_outcome="not_json")
        status, body = self.poll(code)
        self.assertEqual(status, 200)
        self.assertEqual(body, b"<h1>Service Unavailable</h1>")
        self.assertEqual(self.poll({"code": "unknown"})[0], 400)

    def test_device_polls_too_soon_are_too_fast_and_lengthen_the_interval(self):
        code = self.device_code(device_too_fast_polls=1)
        self.assertEqual(self.subcode(self.poll(code)), 1349172)  # forced, interval now 6 s
        self.assertEqual(self.subcode(self.poll(code, wait=0)), 1349172)  # too soon: 11 s
        self.assertEqual(self.subcode(self.poll(code, wait=0)), 1349172)

    def test_device_code_expires_by_time(self):
        code = self.device_code(device_expires_in=1)
        self.assertEqual(self.subcode(self.poll(code, wait=1.1)), 1349152)

    # --- Twitter -------------------------------------------------------------

    def test_twitter_authorize_is_told_apart_from_facebook(self):
        callback = f"https://127.0.0.2:{self.port}/twitter/callback"
        page = self.page("/oauth/authorize?oauth_token=T%2B1", tls=True)
        self.assertEqual(page.title, "Authorize app")
        self.assertEqual(page.by_id["allow"]["href"],
                         f"{callback}?oauth_token=T%2B1&oauth_verifier=EMUVERIFIER")
        self.assertEqual(page.by_id["cancel"]["href"], f"{callback}?denied=T%2B1")

        both = self.page("/oauth/authorize?oauth_token=T&" + self.authorize_query())
        self.assertEqual(both.title, "Log in")

        cases = [("approve", "allow"), ("refuse", "cancel")]
        for outcome, button in cases:
            with self.subTest(outcome):
                self.set_scenario(auto_submit=True, twitter_outcome=outcome,
                                  twitter_callback="http://127.0.0.1:{port}/cb?s=1")
                page = self.page("/oauth/authorize?oauth_token=T")
                self.assertEqual(page.by_id["cancel"]["href"],
                                 f"http://127.0.0.1:{self.port}/cb?s=1&denied=T")
                self.assertIn(f'getElementById("{button}").click()', page.scripts)

    def test_tweet_intent_prefills_text(self):
        text = 'Score <b>"9000"</b> & more'
        query = urllib.parse.urlencode({"text": text, "url": "https://example.invalid/g"})
        page = self.page(f"/intent/tweet?{query}")
        self.assertEqual(page.by_id["tweet"]["href"], "/intent/tweet/complete?latest_status_id=1")
        _, _, body = self.call("GET", f"/intent/tweet?{query}")
        self.assertIn("Score &lt;b&gt;&quot;9000&quot;&lt;/b&gt; &amp; more", body.decode())
        self.set_scenario(auto_submit=True)
        self.assertIn('getElementById("tweet").click()', self.page(f"/intent/tweet?{query}").scripts)

    def test_upload_answers_from_scenario_or_drops(self):
        path = "/1.1/statuses/update_with_media.json"
        body = b"--b\r\nContent-Disposition: form-data; name=\"media[]\"\r\n\r\n\x89PNG\r\n--b--\r\n"
        cases = [
            ({}, 200, b'{"id_str":"1","text":"ok"}'),
            ({"upload_status": 403, "upload_body": '{"errors":[{"code":187}]}'}, 403,
             b'{"errors":[{"code":187}]}'),
        ]
        for scenario, status, answer in cases:
            with self.subTest(scenario=scenario):
                self.set_scenario(**scenario)
                got_status, headers, got = self.call("POST", path, body=body, tls=True)
                self.assertEqual((got_status, got), (status, answer))
                self.assertEqual(headers["Content-Type"], "application/json")
        self.set_scenario(upload_drop=True)
        self.assert_dropped("POST", path, body=body, tls=True)
        recorded = self.records(path)
        self.assertEqual(len(recorded), 3)
        self.assertEqual(base64.b64decode(recorded[-1]["body_b64"]), body)

    def test_large_upload_is_read_whole(self):
        size = 20 * 1024 * 1024
        body = os.urandom(1024) * (size // 1024)
        path = "/1.1/statuses/update_with_media.json"
        started = time.monotonic()
        status, _, _ = self.call("POST", path, body=body, tls=True,
                                 headers={"Content-Type": "multipart/form-data; boundary=b"})
        elapsed = time.monotonic() - started
        self.assertEqual(status, 200, f"after {elapsed:.2f}s")
        (record,) = self.records(path)
        self.assertEqual(record["body_size"], size)
        self.assertEqual(record["body_sha256"], hashlib.sha256(body).hexdigest())
        self.assertNotIn("body_b64", record)

    # --- drops and the echo endpoint -----------------------------------------

    def test_drop_paths_close_without_answer(self):
        self.set_scenario(drop_paths=["/connect/uiserver.php", "/api/echo"])
        for method, path, tls in (("GET", "/connect/uiserver.php", False),
                                  ("GET", "/connect/uiserver.php?x=1", True),
                                  ("POST", "/api/echo", False)):
            with self.subTest(path=path, tls=tls):
                self.assert_dropped(method, path, body="", tls=tls)
        self.page("/connect/login_success.html")
        self.assertEqual(self.control("GET", "scenario")[0], 200)
        self.assertEqual(len(self.records("/connect/uiserver.php")), 2)

    def test_api_echo(self):
        for method in ("GET", "POST", "DELETE"):
            with self.subTest(method):
                status, _, body = self.call(
                    method, "/api/echo?q=1&r=%2F", body="a=b" if method == "POST" else None,
                    headers={"Authorization": 'OAuth oauth_nonce="n"'},
                )
                self.assertEqual(status, 200)
                self.assertEqual(json.loads(body), {
                    "method": method, "query": "q=1&r=%2F",
                    "authorization": 'OAuth oauth_nonce="n"',
                    "body": "a=b" if method == "POST" else "",
                })
        self.assertIsNone(json.loads(self.call("GET", "/api/echo")[2])["authorization"])
        self.set_scenario(api_status=401, api_body='{"errors":[{"code":32}]}')
        self.assertEqual(self.call("GET", "/api/echo", tls=True)[::2],
                         (401, b'{"errors":[{"code":32}]}'))


class CommandLineTest(unittest.TestCase):
    def test_port_file_and_clean_stop(self):
        work = tempfile.mkdtemp(prefix="emulator-cli-")
        self.addCleanup(shutil.rmtree, work, True)
        port_file = os.path.join(work, "port")
        proc, port = start_emulator("--state-dir", os.path.join(work, "state"),
                                    "--port-file", port_file, "--addresses", "127.0.0.1")
        try:
            with open(port_file) as f:
                self.assertEqual(int(f.read()), port)
            with self.assertRaises(ConnectionRefusedError):
                socket.create_connection(("127.0.0.2", port), timeout=5).close()
        finally:
            self.assertEqual(stop_emulator(proc), 0)

    def test_refuses_addresses_off_loopback(self):
        for address in ("0.0.0.0", "192.168.1.1", "::1", "localhost"):
            with self.subTest(address):
                result = subprocess.run(
                    [sys.executable, EMULATOR, "--addresses", f"127.0.0.1,{address}"],
                    capture_output=True, text=True, timeout=30,
                )
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("address", result.stderr)
                self.assertNotIn("listening", result.stdout)


if __name__ == "__main__":
    unittest.main()
