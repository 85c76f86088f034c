#include "facebook/like_match.h"

#include <vector>

#include "support/case_folding.h"

namespace parlevo {

namespace {

// Folded code points. A byte that does not start a well-formed sequence stands for
// itself, apart from every character.
std::vector<char32_t> foldedCodePoints(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    char32_t value = length == 4 ? lead & 0x07u : length == 3 ? lead & 0x0Fu : lead & 0x1Fu;
    if (length == 1) value = lead;
    bool wellFormed = length != 0 && i + length <= text.size();
    for (size_t k = 1; wellFormed && k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      wellFormed = (next & 0xC0) == 0x80;
      value = (value << 6) | (next & 0x3Fu);
    }
    if (!wellFormed) {
      out.push_back(0x110000u + lead);
      ++i;
      continue;
    }
    out.push_back(simpleCaseFold(value));
    i += length;
  }
  return out;
}

}  // namespace

bool isCaseInsensitiveLike(std::string_view text, std::string_view pattern) {
  const std::vector<char32_t> t = foldedCodePoints(text);
  const std::vector<char32_t> p = foldedCodePoints(pattern);
  // Greedy with one backtrack point: the last "*" seen and where its run ended.
  size_t ti = 0, pi = 0;
  size_t star = p.size(), resume = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == U'*') {
      star = pi++;
      resume = ti;
    } else if (pi < p.size() && (p[pi] == U'?' || p[pi] == t[ti])) {
      ++ti;
      ++pi;
    } else if (star != p.size()) {
      pi = star + 1;
      ti = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  return pi == p.size();
}

}  // namespace parlevo
