"""Twitter's authorize, tweet intent and media upload endpoints."""

import urllib.parse

import markup
from markup import esc
from messages import DROP, Response

VERIFIER = "EMUVERIFIER"


def is_authorize(request):
    # Shares its path with Facebook's authorize; only Twitter's carries oauth_token alone.
    return "oauth_token" in request.params and "client_id" not in request.params


def authorize(request, ctx):
    token = request.params["oauth_token"]
    quoted = urllib.parse.quote(token, safe="")
    callback = ctx.scenario["twitter_callback"].replace("{port}", str(ctx.port))
    approve_url = markup.with_query(callback, f"oauth_token={quoted}&oauth_verifier={VERIFIER}")
    refuse_url = markup.with_query(callback, f"denied={quoted}")
    content = f"""<h1>Authorize app to use your account?</h1>
<p class="note">This application will be able to read Tweets from your timeline and post Tweets for you.</p>
<div class="actions">
<a class="button secondary" id="cancel" href="{esc(refuse_url)}">Cancel</a>
<a class="button" id="allow" href="{esc(approve_url)}">Authorize app</a>
</div>"""
    script = ""
    if ctx.scenario["auto_submit"]:
        approve = ctx.scenario["twitter_outcome"] == "approve"
        script = markup.click("allow" if approve else "cancel")
    return Response.html(markup.page("Authorize app", content, brand="twitter", script=script))


def callback(request, ctx):
    return Response.html(markup.page("Twitter", "<h1>Redirecting</h1>", brand="twitter"))


def tweet_intent(request, ctx):
    text = request.params.get("text", "")
    url = request.params.get("url", "")
    link = f'<p class="note">{esc(url)}</p>' if url else ""
    content = f"""<h1>Share a link with your followers</h1>
<textarea id="status">{esc(text)}</textarea>
{link}
<div class="actions">
<a class="button" id="tweet" href="/intent/tweet/complete?latest_status_id=1">Tweet</a>
</div>"""
    script = markup.click("tweet") if ctx.scenario["auto_submit"] else ""
    return Response.html(markup.page("Post a Tweet", content, brand="twitter", script=script))


def tweet_complete(request, ctx):
    return Response.html(
        markup.page("Tweet posted", "<h1>Your Tweet has been posted</h1>", brand="twitter")
    )


def upload_with_media(request, ctx):
    if ctx.scenario["upload_drop"]:
        return DROP
    return Response.json_text(ctx.scenario["upload_body"], status=ctx.scenario["upload_status"])
