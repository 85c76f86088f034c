"""Facebook's login for devices: the code, its status, and the page where the user
enters it."""

import time

import markup
from markup import esc
from messages import Response

PENDING = 1349174
TOO_FAST = 1349172
EXPIRED = 1349152
# Added to a code's interval after each poll that came too fast.
SLOW_DOWN = 5


def _error(message, code, subcode=None, status=400):
    error = {"message": message, "type": "OAuthException", "code": code}
    if subcode is not None:
        error["error_subcode"] = subcode
    return Response.json({"error": error}, status=status)


def _app_token(form):
    # APPID|CLIENT_TOKEN, both parts there.
    app_id, bar, client_token = form.get("access_token", "").partition("|")
    return bool(bar and app_id and client_token)


def login(request, ctx):
    if not _app_token(request.form()):
        return _error("Invalid OAuth access token.", 190)
    scenario = ctx.scenario
    code = ctx.devices.issue(scenario["device_interval"], scenario["device_expires_in"])
    host = request.header("host") or f"127.0.0.1:{ctx.port}"
    return Response.json({
        "code": code.code,
        "user_code": code.user_code,
        "verification_uri": f"https://{host}/device",
        "expires_in": scenario["device_expires_in"],
        "interval": scenario["device_interval"],
    })


def _status(entry, scenario):
    now = time.monotonic()
    too_fast = entry.polls < scenario["device_too_fast_polls"] or now - entry.last_poll < entry.interval
    entry.last_poll = now
    entry.polls += 1
    if too_fast:
        entry.interval += SLOW_DOWN
        return _error("User request limit reached", 17, TOO_FAST)
    outcome = scenario["device_outcome"]
    if outcome == "expire" or now > entry.expires_at:
        return _error("This request for a device code has expired", 31, EXPIRED)
    if outcome == "error":
        return _error("An unknown error has occurred.", 1, status=500)
    if outcome == "not_json":
        return Response.html("<h1>Service Unavailable</h1>", status=200)
    if entry.polls <= scenario["device_pending_polls"] or not entry.entered:
        return _error("User has not yet authorized your application", 31, PENDING)
    if outcome == "decline":
        # The emulator's own stand-in: an error with none of the three subcodes.
        return _error("The user declined the login.", 190)
    token = {"access_token": scenario["facebook_token"]}
    if scenario["facebook_expires_in"]:
        token["expires_in"] = int(scenario["facebook_expires_in"])
    return Response.json(token)


def login_status(request, ctx):
    form = request.form()
    if not _app_token(form):
        return _error("Invalid OAuth access token.", 190)

    def answer(entry):
        if entry is None:
            return _error("Invalid device code.", 100)
        return _status(entry, ctx.scenario)

    return ctx.devices.poll(form.get("code", ""), answer)


def _page(message, user_code, script=""):
    content = f"""<h1>Connect a device</h1>
<p id="message">{esc(message)}</p>
<form id="device" method="post" action="/device">
<input type="text" name="user_code" value="{esc(user_code)}" placeholder="Enter the code" autocomplete="off">
<button class="button wide" id="continue" type="submit">Continue</button>
</form>"""
    return markup.page("Connect a device", content, brand="facebook", script=script)


def device_page(request, ctx):
    if ctx.scenario["auto_submit"]:
        user_code = ctx.devices.latest_user_code()
        return Response.html(_page("Enter the code shown on your device.", user_code,
                                   markup.click("continue")))
    return Response.html(_page("Enter the code shown on your device.", ""))


def enter_code(request, ctx):
    user_code = request.form().get("user_code", "")
    if not ctx.devices.enter(user_code):
        return Response.html(_page("That code is not valid.", ""), status=400)
    return Response.html(markup.page("Connected", '<h1 id="connected">You are connected</h1>'
                                     "<p>Return to your device.</p>", brand="facebook"))
