#pragma once
// Whether a code point is a letter or digit in the Unicode sense. The C library's wide-character
// classes follow Unicode only under a UTF-8 locale, and differently per platform, so the table is ours.

namespace velomarch::bridge {

bool is_unicode_alphanumeric(char32_t c);

}  // namespace velomarch::bridge
