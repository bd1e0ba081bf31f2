#pragma once
// Names parameterised test cases after their `name` field, as GoogleTest allows them.
#include <cctype>
#include <string>

namespace ombrix::testing {

struct CaseName {
  template <class Info>
  std::string operator()(const Info& info) const {
    std::string name = info.param.name;
    for (char& c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
  }
};

}  // namespace ombrix::testing
