/*
 * Builds the HTML pages the loopback listener sends, each from fixed text placed in one shared
 * shell. Only the relay page acts, by posting the answer back with a script; the others just tell
 * the user how things stand.
 */
#include "web/loopback_pages.h"

namespace parlevo::loopback_pages {

namespace {

// Title and body go in unescaped, so they must be fixed markup and never text taken from a
// request.
std::string page(const char* title, const std::string& body) {
  return std::string(
             "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
             "<title>") +
         title + "</title>\n</head>\n<body>\n" + body + "</body>\n</html>\n";
}

}  // namespace

std::string relay() {
  // The script reads the address before replaceState() strips it; the other way round both fields
  // would be empty. For "?state=ab#x=1" it posts query "state=ab" and fragment "x=1", still
  // undecoded, since form encoding adds a layer that the listener's form parsing removes.
  return page("Returning to the game",
              "<form id=\"answer\" method=\"post\">\n"
              "<input type=\"hidden\" name=\"query\">\n"
              "<input type=\"hidden\" name=\"fragment\">\n"
              "<noscript><p>Turn on JavaScript in this browser to return the answer to the "
              "game.</p></noscript>\n"
              "</form>\n"
              "<script>\n"
              "(function () {\n"
              "  var form = document.getElementById(\"answer\");\n"
              "  form.elements.query.value = location.search.replace(/^\\?/, \"\");\n"
              "  form.elements.fragment.value = location.hash.replace(/^#/, \"\");\n"
              "  history.replaceState(null, \"\", location.pathname);\n"
              "  form.action = location.pathname;\n"
              "  form.submit();\n"
              "})();\n"
              "</script>\n");
}

std::string returnToGame() {
  return page("Return to the game",
              "<h1>Done</h1>\n<p>You can close this page and return to the game.</p>\n");
}

std::string ended() {
  return page("Login ended",
              "<h1>This login has ended</h1>\n<p>The game no longer waits for this answer; "
              "nothing was changed. You can close this page.</p>\n");
}

std::string error() {
  return page("Not expected",
              "<h1>Not expected</h1>\n<p>Nothing here waits for this request; nothing was "
              "changed.</p>\n");
}

}  // namespace parlevo::loopback_pages
