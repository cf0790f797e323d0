// Text from outside (a key in a description, a token of a key script, a file
// name) shown in a one-line message: what a terminal would act on instead of
// showing it is written as \xHH, so that a message stays one line and never
// changes the user's terminal.
#pragma once
#include <string>
#include <string_view>

namespace vpc {

// Control characters (00h-1Fh, 7Fh, and U+0080-U+009F in UTF-8) and bytes
// that are not part of a well-formed UTF-8 character become \xHH, one per
// byte; everything else, backslashes included, stays as it is.
std::string PrintableText(std::string_view text);

// A value from outside as a message quotes it: at most `most` bytes (cut
// before a UTF-8 character, never within one), then "..." when it was
// longer, so that a 1 MiB key name does not make a 1 MiB line.
std::string ShortText(std::string_view text, size_t most = 60);

}  // namespace vpc
