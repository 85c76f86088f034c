"""Maps a page request to the page that answers it."""

import re
from collections import namedtuple

import markup
import pages_api
import pages_device as device
import pages_facebook as facebook
import pages_twitter as twitter
from markup import esc
from messages import Response

Context = namedtuple("Context", "scenario port devices")


def _authorize(request, ctx):
    if twitter.is_authorize(request):
        return twitter.authorize(request, ctx)
    return facebook.authorize(request, ctx)


def _generic(request, ctx):
    # Any redirect target on the emulator must load, whatever path a test picks.
    title = f"Emulator page {request.path}"
    return Response.html(markup.page(title, f"<h1>{esc(title)}</h1>"))


def _not_found(request, ctx):
    return Response.json({"error": f"no {request.method} handler for {request.path}"}, status=404)


_ROUTES = [
    ({"GET"}, "/oauth/authorize", _authorize),
    ({"POST"}, "/login", facebook.login),
    ({"GET"}, "/connect/login_success.html", facebook.login_success),
    ({"GET"}, "/connect/uiserver.php", facebook.uiserver),
    ({"POST"}, "/impression.php", facebook.impression),
    ({"POST"}, "/device/login", device.login),
    ({"POST"}, "/device/login_status", device.login_status),
    ({"GET"}, "/device", device.device_page),
    ({"POST"}, "/device", device.enter_code),
    # /dialog/return stays a plain page so it can serve as a dialog's redirect target.
    ({"GET"}, re.compile(r"/dialog/(?!return$)[^/]+"), facebook.dialog),
    ({"GET"}, "/twitter/callback", twitter.callback),
    ({"GET"}, "/intent/tweet", twitter.tweet_intent),
    ({"GET"}, "/intent/tweet/complete", twitter.tweet_complete),
    ({"POST"}, "/1.1/statuses/update_with_media.json", twitter.upload_with_media),
    ({"GET", "POST", "DELETE"}, "/api/echo", pages_api.echo),
    ({"GET", "POST", "DELETE"}, "/api/redirect", pages_api.redirect),
]


def _matches(pattern, path):
    if isinstance(pattern, str):
        return pattern == path
    return pattern.fullmatch(path) is not None


def find(request):
    method = "GET" if request.method == "HEAD" else request.method
    for methods, pattern, handler in _ROUTES:
        if method in methods and _matches(pattern, request.path):
            return handler
    return _generic if method == "GET" else _not_found
