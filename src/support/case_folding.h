#pragma once

namespace parlevo {

// Unicode simple case folding (one code point to one code point): two code points
// that differ only in case fold to the same one. Any thread.
char32_t simpleCaseFold(char32_t codePoint);

}  // namespace parlevo
