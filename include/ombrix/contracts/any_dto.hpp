/*
 * Holds a DTO of any type behind one non-template class. The constructor stores the value as a
 * shared pointer to const void, together with the address of a function table made for its type,
 * and the accessors call through that table. Copies share both, so copying never duplicates the
 * DTO.
 */
#pragma once
// A value of any DTO type, shared and immutable: what a local reader hands back.
#include <memory>
#include <optional>
#include <string_view>
#include <typeinfo>

#include "ombrix/contracts/dto.hpp"
#include "ombrix/reflect/type_name.hpp"
#include "ombrix/values/date.hpp"

namespace ombrix {

class AnyDTO {
 public:
  template <DTO T>
  explicit AnyDTO(T value)
      : value_(std::make_shared<const T>(std::move(value))), model_(&modelOf<T>) {}

  // The view points into the shared value, so it is valid only while some copy of this AnyDTO
  // keeps that value alive.
  [[nodiscard]] std::string_view id() const noexcept { return model_->id(value_.get()); }
  [[nodiscard]] std::string_view widgetType() const noexcept {
    return model_->widgetType(value_.get());
  }
  [[nodiscard]] std::string_view actionKey() const noexcept {
    return model_->actionKey(value_.get());
  }
  [[nodiscard]] std::optional<Date> updatedAt() const { return model_->updatedAt(value_.get()); }
  [[nodiscard]] std::string_view typeName() const noexcept { return model_->typeName; }

  // The value itself when it is a T, else nullptr.
  template <DTO T>
  [[nodiscard]] const T* get() const noexcept {
    // Each T has its own modelOf<T> object, so its address serves as the type tag; only an exact
    // match is cast.
    return model_ == &modelOf<T> ? static_cast<const T*>(value_.get()) : nullptr;
  }

 private:
  struct Model {
    std::string_view (*id)(const void*) noexcept;
    std::string_view (*widgetType)(const void*) noexcept;
    std::string_view (*actionKey)(const void*) noexcept;
    std::optional<Date> (*updatedAt)(const void*);
    std::string_view typeName;
  };

  // Unchecked cast: correct only because the constructor sets value_ and model_ from the same T.
  template <class T>
  static const T& as(const void* value) noexcept {
    return *static_cast<const T*>(value);
  }

  // The order must follow Model's fields: the first three entries have the same signature, so
  // swapping them would still compile.
  template <class T>
  static constexpr Model modelOf{
      [](const void* v) noexcept -> std::string_view { return as<T>(v).id; },
      [](const void* v) noexcept -> std::string_view { return as<T>(v).widgetType; },
      [](const void* v) noexcept -> std::string_view { return as<T>(v).actionKey; },
      [](const void* v) -> std::optional<Date> { return as<T>(v).updatedAt; },
      shortTypeName<T>(),
  };

  // Still destroys the value as a T, since make_shared recorded how.
  std::shared_ptr<const void> value_;
  const Model* model_;
};

}  // namespace ombrix
