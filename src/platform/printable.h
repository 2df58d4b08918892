#pragma once
// Outside text in a message: control characters (a line break, a NUL, an escape sequence) are
// written as \n, \t, \r or \xHH, so a message stays one line and shows what was there. Other bytes,
// UTF-8 included, are kept as they are.
#include <string>
#include <string_view>

namespace lm {

std::string printable(std::string_view text);

}  // namespace lm
