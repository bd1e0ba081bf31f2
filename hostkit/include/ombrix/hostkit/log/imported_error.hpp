#pragma once
// The error of an error entry read back from a log export.
#include <stdexcept>
#include <string>

namespace ombrix::hostkit {

// Carries the type name and the message (what()) of the error that was logged. Exporting it
// again writes that type name, not this type's.
class ImportedError : public std::runtime_error {
 public:
  ImportedError(std::string typeName, const std::string& message)
      : std::runtime_error(message), typeName_(std::move(typeName)) {}

  [[nodiscard]] const std::string& typeName() const noexcept { return typeName_; }

 private:
  std::string typeName_;
};

}  // namespace ombrix::hostkit
