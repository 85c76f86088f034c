"""The signed-request echo endpoint: shows a client exactly what it sent."""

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
