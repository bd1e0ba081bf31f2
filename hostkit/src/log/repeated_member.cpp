#include "log/repeated_member.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <boost/json/basic_parser_impl.hpp>

#include "ombrix/detail/tokenizer_handler.hpp"

namespace ombrix::hostkit::detail {
namespace {

namespace bj = boost::json;

// Boost.JSON's event parser handler that keeps the names seen in each open object.
class MemberNames : public ombrix::detail::TokenizerHandler {
 public:
  std::optional<std::string> repeated;

  bool on_object_begin(bj::error_code&) {
    open_.emplace_back();
    return true;
  }
  bool on_object_end(std::size_t, bj::error_code&) {
    open_.pop_back();
    return true;
  }
  bool on_key_part(bj::string_view part, std::size_t, bj::error_code&) {
    key_.append(part.data(), part.size());
    return true;
  }
  bool on_key(bj::string_view part, std::size_t, bj::error_code& error) {
    key_.append(part.data(), part.size());
    std::vector<std::string>& names = open_.back();
    if (std::find(names.begin(), names.end(), key_) != names.end()) {
      repeated = key_;
      error = bj::error::syntax;  // stops the parser: the answer is known
      return false;
    }
    names.push_back(std::move(key_));
    key_.clear();
    return true;
  }

 private:
  std::vector<std::vector<std::string>> open_;  // the names of each open object, innermost last
  std::string key_;
};

}  // namespace

std::optional<std::string> firstRepeatedMember(std::string_view json) {
  bj::parse_options options;
  options.allow_invalid_utf8 = true;
  bj::basic_parser<MemberNames> parser(options);
  bj::error_code error;
  parser.write_some(false, json.data(), json.size(), error);
  return std::move(parser.handler().repeated);
}

}  // namespace ombrix::hostkit::detail
