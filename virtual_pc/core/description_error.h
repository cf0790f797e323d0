// A machine description that cannot be used. The message is one line naming
// the file, the key and the problem.
#pragma once
#include <stdexcept>

namespace vpc {

class DescriptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vpc
