/*
 * Splits form text into fields and decodes them, then looks single fields up by their decoded
 * name. Splitting comes before decoding, so an escaped separator stays data: "a%26b=1%3D2" is one
 * field, "a&b" with the value "1=2".
 */
#include "support/url_decoding.h"

namespace parlevo {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string percentDecoded(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    int high = -1;
    int low = -1;
    if (text[i] == '%' && i + 2 < text.size()) {
      high = hexDigit(text[i + 1]);
      low = hexDigit(text[i + 2]);
    }
    // A failed digit leaves -1, and then only the "%" is copied; the next characters are read
    // afresh, so "%%41" gives "%A".
    if (high >= 0 && low >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      // Only a literal "+" becomes a space; "%2B" was decoded above and stays "+".
      out += plusIsSpace && text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

FormFields formFields(std::string_view text) {
  FormFields fields;
  while (!text.empty()) {
    size_t end = text.find('&');
    std::string_view pair = text.substr(0, end);
    if (!pair.empty()) {
      // The first "=" divides the pair, so later ones belong to the value.
      size_t equals = pair.find('=');
      std::string_view name = pair.substr(0, equals);
      std::string_view value = equals == std::string_view::npos ? "" : pair.substr(equals + 1);
      fields.emplace_back(percentDecoded(name, true), percentDecoded(value, true));
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return fields;
}

std::optional<std::string> onlyField(const FormFields& fields, std::string_view name) {
  std::optional<std::string> found;
  for (const auto& [key, value] : fields) {
    if (key != name) continue;
    if (found) return std::nullopt;
    found = value;
  }
  return found;
}

}  // namespace parlevo
