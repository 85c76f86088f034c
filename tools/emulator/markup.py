"""HTML building blocks shared by the emulated pages."""

import html
import json

_STYLE = """
body { margin: 0; font-family: Helvetica, Arial, sans-serif; background: #f0f2f5; color: #1c1e21; }
header { padding: 10px 16px; color: #fff; font-weight: bold; font-size: 20px; }
header.facebook { background: #1877f2; }
header.twitter { background: #1d9bf0; }
main { max-width: 400px; margin: 24px auto; padding: 20px; background: #fff;
       border-radius: 8px; box-shadow: 0 2px 4px rgba(0, 0, 0, .1), 0 8px 16px rgba(0, 0, 0, .1); }
h1 { font-size: 20px; margin: 0 0 16px; }
input[type=email], input[type=password], textarea {
  display: block; box-sizing: border-box; width: 100%; margin: 0 0 12px; padding: 12px;
  font-size: 16px; border: 1px solid #dddfe2; border-radius: 6px; }
textarea { height: 90px; resize: vertical; }
.button { display: inline-block; box-sizing: border-box; padding: 10px 18px; border: 0;
          border-radius: 6px; font-size: 16px; font-weight: bold; text-decoration: none;
          cursor: pointer; background: #1877f2; color: #fff; }
.button.wide { width: 100%; }
.button.secondary { background: #e4e6eb; color: #050505; }
.twitter .button { background: #1d9bf0; border-radius: 18px; }
.twitter .button.secondary { background: #eff3f4; color: #0f1419; }
.actions { display: flex; gap: 8px; justify-content: flex-end; }
.note { color: #65676b; font-size: 14px; }
"""


def esc(value):
    return html.escape(str(value), quote=True)


def script_value(value):
    """A JSON literal that is safe inside a <script> element."""
    text = json.dumps(value)
    return text.replace("<", "\\u003c").replace(">", "\\u003e").replace("&", "\\u0026")


def when_visible(action_js):
    """Runs action_js shortly after the page becomes visible.

    The plug-in may load a page in a hidden window first; acting only once it is
    shown lets an unattended demo look like a person clicked.
    """
    return f"""<script>
(function () {{
  function act() {{ setTimeout(function () {{ {action_js} }}, 150); }}
  if (document.visibilityState === "visible") {{
    act();
  }} else {{
    document.addEventListener("visibilitychange", function onChange() {{
      if (document.visibilityState !== "visible") return;
      document.removeEventListener("visibilitychange", onChange);
      act();
    }});
  }}
}})();
</script>"""


def click(element_id):
    return when_visible(f"document.getElementById({script_value(element_id)}).click();")


def page(title, content, brand=None, script=""):
    header = f'<header class="{brand}">{brand}</header>' if brand else ""
    body_class = f' class="{brand}"' if brand else ""
    return f"""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{esc(title)}</title>
<style>{_STYLE}</style>
</head>
<body{body_class}>
{header}
<main>
{content}
</main>
{script}
</body>
</html>
"""


def with_query(url, query):
    """Appends query to url, joining with & when url already has one."""
    base, hash_mark, fragment = url.partition("#")
    joined = f"{base}{'&' if '?' in base else '?'}{query}"
    return f"{joined}{hash_mark}{fragment}"
