// A machine description that cannot be used. The message is one line naming
// the file, the key and the problem; whatever of it came from the file
// (a key, a value) is shown with its control characters escaped.
#pragma once
#include <stdexcept>
#include <string>

#include "virtual_pc/description/printable_text.h"

namespace vpc {

class DescriptionError : public std::runtime_error {
 public:
  explicit DescriptionError(const std::string& message)
      : std::runtime_error(PrintableText(message)) {}
};

}  // namespace vpc
