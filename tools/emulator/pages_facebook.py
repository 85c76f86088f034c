"""Facebook's login, dialog and helper pages."""

import urllib.parse

import markup
from markup import esc
from messages import Response

SESSION_COOKIE = "emu_session"
# A year, as real services keep a login across browser restarts.
SESSION_MAX_AGE = 31536000

# Kept percent-encoded exactly as the real service sends it; clients must not see it decoded.
DENIED_FRAGMENT = (
    "error_reason=user_denied&error=access_denied"
    "&error_description=The+user+denied+your+request."
)

# What the "forged" state scenario sends back instead of the client's state.
FORGED_STATE = "0" * 32

POST_ID = "123_456"
CANCEL_ERROR_CODE = "4201"


def _state_pair(state, scenario):
    # The service sends the client's state back beside the token or the error.
    if scenario["facebook_state"] == "forged":
        return f"&state={FORGED_STATE}"
    if state is None or scenario["facebook_state"] == "missing":
        return ""
    return f"&state={urllib.parse.quote(state, safe='')}"


def _login_redirect(params, scenario):
    redirect_uri = params["redirect_uri"]
    state = _state_pair(params.get("state"), scenario)
    if scenario["facebook_outcome"] == "error":
        return f"{redirect_uri}#{DENIED_FRAGMENT}{state}"
    fragment = f"access_token={scenario['facebook_token']}"
    if scenario["facebook_expires_in"]:
        fragment += f"&expires_in={scenario['facebook_expires_in']}"
    return f"{redirect_uri}#{fragment}{state}"


def _missing(name):
    return Response.html(markup.page("Error", f"<h1>Missing {esc(name)}</h1>"), status=400)


def _login_page(params, scenario):
    hidden = "\n".join(
        f'<input type="hidden" name="{esc(k)}" value="{esc(v)}">' for k, v in params.items()
    )
    content = f"""<h1>Log in to Facebook</h1>
<form id="login" method="post" action="/login">
{hidden}
<input type="email" name="email" placeholder="Email address or phone number" autocomplete="username">
<input type="password" name="pass" placeholder="Password" autocomplete="current-password">
<button class="button wide" id="login-button" type="submit">Log In</button>
</form>
<p class="note">Parlevo emulator: any email and password are accepted.</p>"""
    script = ""
    if scenario["auto_submit"]:
        script = markup.when_visible(
            'var f = document.getElementById("login");'
            ' f.email.value = "emulator@example.invalid"; f.pass.value = "emulator";'
            " f.submit();"
        )
    return markup.page("Log in", content, brand="facebook", script=script)


def authorize(request, ctx):
    redirect_uri = request.params.get("redirect_uri")
    if not redirect_uri:
        return _missing("redirect_uri")
    logged_in = ctx.scenario["facebook_logged_in"] or request.cookie(SESSION_COOKIE) == "1"
    # A client that cannot clear the browser's session asks for the password again.
    if logged_in and request.params.get("auth_type") != "reauthenticate":
        return Response.redirect(_login_redirect(request.params, ctx.scenario))
    return Response.html(_login_page(request.params, ctx.scenario))


def _session_cookie(scenario):
    cookie = f"{SESSION_COOKIE}=1; Path=/"
    if scenario["facebook_session"] == "persistent":
        cookie += f"; Max-Age={SESSION_MAX_AGE}"
    return cookie


def login(request, ctx):
    form = request.form()
    if not form.get("redirect_uri"):
        return _missing("redirect_uri")
    return Response.redirect(
        _login_redirect(form, ctx.scenario),
        headers=[("Set-Cookie", _session_cookie(ctx.scenario))],
    )


def login_success(request, ctx):
    return Response.html(markup.page("Success", "<h1>Success</h1>", brand="facebook"))


def uiserver(request, ctx):
    return Response.html(markup.page("Facebook", "<h1>Facebook</h1>", brand="facebook"))


def impression(request, ctx):
    return Response.json({})


def dialog(request, ctx):
    # Without a redirect_uri the buttons still lead somewhere that loads.
    redirect_uri = request.params.get("redirect_uri") or "/dialog/return"
    share_url = markup.with_query(redirect_uri, f"post_id={POST_ID}")
    cancel_url = markup.with_query(redirect_uri, f"error_code={CANCEL_ERROR_CODE}")
    content = f"""<h1>Post to Facebook</h1>
<textarea id="message" placeholder="Say something about this..."></textarea>
<div class="actions">
<a class="button secondary" id="cancel" href="{esc(cancel_url)}">Cancel</a>
<a class="button" id="share" href="{esc(share_url)}">Share</a>
</div>"""
    script = markup.click("share") if ctx.scenario["auto_submit"] else ""
    return Response.html(markup.page("Post to Facebook", content, brand="facebook", script=script))
