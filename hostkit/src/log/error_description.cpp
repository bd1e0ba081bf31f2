/*
 * Describes a stored exception by type name and message, rethrowing it to find out what it is.
 */
#include "ombrix/hostkit/log/error_description.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "ombrix/hostkit/log/imported_error.hpp"

namespace ombrix::hostkit {
namespace {

std::string demangled(const std::type_info* type) {
  if (type == nullptr) return "unknown";
  int status = 0;
  // __cxa_demangle allocates with malloc, hence std::free.
  const std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type->name());
}

}  // namespace

std::optional<ErrorDescription> describeError(const std::exception_ptr& error) {
  // std::rethrow_exception must not be given a null pointer.
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const ImportedError& imported) {
    // Uses the name the error carries, as typeid would name only the wrapper.
    return ErrorDescription{imported.typeName(), imported.what()};
  } catch (const std::exception& exception) {
    return ErrorDescription{demangled(&typeid(exception)), exception.what()};
  } catch (...) {
    // Covers thrown values outside std::exception: an int gives "int" and no message.
    return ErrorDescription{demangled(abi::__cxa_current_exception_type()), {}};
  }
}

}  // namespace ombrix::hostkit
