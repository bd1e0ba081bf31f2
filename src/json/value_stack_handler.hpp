#pragma once
// A handler for Boost.JSON's tokenizer (boost::json::basic_parser) that builds the value on a
// value_stack, as Boost.JSON's own parser does, leaving numbers to the class that derives
// from it: it adds on_number_part, on_int64, on_uint64 and on_double (the base's would drop
// them).
#include <cstddef>

#include <boost/json/error.hpp>
#include <boost/json/string_view.hpp>
#include <boost/json/value.hpp>
#include <boost/json/value_stack.hpp>

#include "ombrix/json/detail/tokenizer.hpp"

namespace ombrix::json::detail {

class ValueStackHandler : public TokenizerLimits {
 public:
  bool on_document_begin(boost::json::error_code&) {
    stack_.reset();
    return true;
  }
  bool on_object_end(std::size_t n, boost::json::error_code&) {
    stack_.push_object(n);
    return true;
  }
  bool on_array_end(std::size_t n, boost::json::error_code&) {
    stack_.push_array(n);
    return true;
  }
  bool on_key_part(boost::json::string_view s, std::size_t, boost::json::error_code&) {
    stack_.push_chars(s);
    return true;
  }
  bool on_key(boost::json::string_view s, std::size_t, boost::json::error_code&) {
    stack_.push_key(s);
    return true;
  }
  bool on_string_part(boost::json::string_view s, std::size_t, boost::json::error_code&) {
    stack_.push_chars(s);
    return true;
  }
  bool on_string(boost::json::string_view s, std::size_t, boost::json::error_code&) {
    stack_.push_string(s);
    return true;
  }
  bool on_bool(bool b, boost::json::error_code&) {
    stack_.push_bool(b);
    return true;
  }
  bool on_null(boost::json::error_code&) {
    stack_.push_null();
    return true;
  }

  [[nodiscard]] boost::json::value release() { return stack_.release(); }

 protected:
  boost::json::value_stack stack_;
};

}  // namespace ombrix::json::detail
