// Names each case of a parameterised test after the name field of its row.
#pragma once
#include <string>

namespace tessaly {

struct CaseName {
  template <class Info>
  std::string operator()(const Info& row) const {
    return std::string(row.param.name);
  }
};

}  // namespace tessaly
