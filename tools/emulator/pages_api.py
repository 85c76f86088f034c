"""The signed-request echo endpoint, which shows a client exactly what it sent, and a
redirect to any address, for clients that must not carry credentials elsewhere."""

from messages import Response


def echo(request, ctx):
    if ctx.scenario["api_body"] is not None:
        return Response.json_text(ctx.scenario["api_body"], status=ctx.scenario["api_status"])
    return Response.json(
        {
            "method": request.method,
            "query": request.query,
            "authorization": request.header("authorization"),
            "body": request.body.decode("utf-8", "replace"),
        },
        status=ctx.scenario["api_status"],
    )


def redirect(request, ctx):
    # /api/redirect?to=ADDRESS&status=CODE answers CODE (302 by default) to ADDRESS.
    target = request.params.get("to")
    if not target:
        return Response.json({"error": "missing to"}, status=400)
    response = Response.redirect(target)
    response.status = int(request.params.get("status") or 302)
    return response
