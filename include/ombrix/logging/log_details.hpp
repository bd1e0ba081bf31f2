#pragma once
// The details of info and warning entries: tagged variants with named cases.
//
// Each case is a described struct with a `caseName`; reading a detail gives its case through
// cases() or visit().
#include <string>
#include <utility>
#include <variant>

#include <boost/describe/class.hpp>

namespace ombrix {

namespace detail {

// A tagged variant over case structs: made through named factories, read by visiting.
template <class... Cases>
class TaggedVariant {
 public:
  using Variant = std::variant<Cases...>;

  [[nodiscard]] const Variant& cases() const noexcept { return cases_; }

  template <class Visitor>
  decltype(auto) visit(Visitor&& visitor) const {
    return std::visit(std::forward<Visitor>(visitor), cases_);
  }

  // The case struct when the detail holds that case, else nullptr.
  template <class Case>
  [[nodiscard]] const Case* as() const noexcept {
    return std::get_if<Case>(&cases_);
  }

 protected:
  explicit TaggedVariant(Variant cases) noexcept : cases_(std::move(cases)) {}

 private:
  Variant cases_;
};

}  // namespace detail

struct SimpleDetail {
  static constexpr std::string_view caseName = "simple";
  std::string text;
};
BOOST_DESCRIBE_STRUCT(SimpleDetail, (), (text))

struct DiffDetail {
  static constexpr std::string_view caseName = "diff";
  std::string oldJSON;
  std::string newJSON;
};
BOOST_DESCRIBE_STRUCT(DiffDetail, (), (oldJSON, newJSON))

// The detail of an info entry: `simple` with one text, or `diff` with oldJSON and newJSON.
class InfoDetail : public detail::TaggedVariant<SimpleDetail, DiffDetail> {
 public:
  using Simple = SimpleDetail;
  using Diff = DiffDetail;

  [[nodiscard]] static InfoDetail simple(std::string text) {
    return InfoDetail(Simple{std::move(text)});
  }
  [[nodiscard]] static InfoDetail diff(std::string oldJSON, std::string newJSON) {
    return InfoDetail(Diff{std::move(oldJSON), std::move(newJSON)});
  }

 private:
  using TaggedVariant::TaggedVariant;
};

// The detail of a warning entry: always the case `simple` with its text.
class WarningDetail : public detail::TaggedVariant<SimpleDetail> {
 public:
  using Simple = SimpleDetail;

  [[nodiscard]] static WarningDetail simple(std::string text) {
    return WarningDetail(Simple{std::move(text)});
  }

 private:
  using TaggedVariant::TaggedVariant;
};

}  // namespace ombrix
