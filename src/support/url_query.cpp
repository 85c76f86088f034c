/*
 * Escapes values through a table built at compile time and joins them into an address. The table
 * decides byte by byte, so each byte of a multi-byte character is escaped on its own.
 */
#include "support/url_query.h"

#include <array>

namespace parlevo {

namespace {

constexpr std::array<bool, 256> makeKeptTable() {
  std::array<bool, 256> kept{};
  for (int c = 'A'; c <= 'Z'; ++c) kept[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) kept[c] = true;
  for (int c = '0'; c <= '9'; ++c) kept[c] = true;
  // "&", "=", "+", "#" and "%" are not in this list: kept as they are, they could change how the
  // query is read.
  for (char c : std::string_view("-_.!~*'();/:@$,")) kept[static_cast<unsigned char>(c)] = true;
  return kept;
}

constexpr auto kKept = makeKeptTable();
constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

std::string urlEncodeValue(std::string_view value) {
  size_t escaped = 0;
  for (unsigned char c : value) escaped += kKept[c] ? 0 : 1;
  // Each escape adds two characters, so the size is exact and the loop writes without checks: "a
  // b&" has 4 bytes, 2 escaped, and gives the 8 of "a%20b%26".
  std::string out(value.size() + 2 * escaped, '\0');
  char* o = out.data();
  for (unsigned char c : value) {
    if (kKept[c]) {
      *o++ = static_cast<char>(c);
    } else {
      *o++ = '%';
      *o++ = kHex[c >> 4];
      *o++ = kHex[c & 15];
    }
  }
  return out;
}

std::string generateURL(const std::string& base, const std::optional<QueryParameters>& params) {
  if (!params) return base;
  std::string url = base;
  url += '?';
  bool first = true;
  for (const auto& [key, value] : *params) {
    if (!first) url += '&';
    first = false;
    url += key;
    url += '=';
    url += urlEncodeValue(value);
  }
  return url;
}

}  // namespace parlevo
