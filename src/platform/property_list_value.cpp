#include "ombrix/platform/property_list_value.hpp"

#include <utility>
#include <variant>
#include <vector>

namespace ombrix {

void PropertyListValue::destroyNestedIteratively() noexcept {
  // Every nested container that still holds something is moved into `pending` before its
  // parent goes, so each destructor finds only scalars and emptied containers below it.
  try {
    std::vector<PropertyListValue> pending;
    const auto detachChildren = [&pending](PropertyListValue& value) {
      if (auto* array = std::get_if<PropertyListArray>(&value.value_)) {
        for (auto& element : *array) {
          if (element.holdsNonEmptyContainer()) pending.push_back(std::move(element));
        }
      } else if (auto* dictionary = std::get_if<PropertyListDictionary>(&value.value_)) {
        for (auto& entry : *dictionary) {
          if (entry.second.holdsNonEmptyContainer()) pending.push_back(std::move(entry.second));
        }
      }
    };
    detachChildren(*this);
    while (!pending.empty()) {
      PropertyListValue last = std::move(pending.back());
      pending.pop_back();
      detachChildren(last);
    }
  } catch (...) {  // NOLINT(bugprone-empty-catch): out of memory; the rest goes recursively
  }
}

}  // namespace ombrix
