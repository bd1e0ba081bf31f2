// expect: ombrix: add idColumnType(std::type_identity<Keys>) to the coding keys
// Key texts read at run time and no idColumnType: the id key is not known at compile time.
#include "ombrix/ombrix.hpp"

namespace Shop {
enum class Keys { id, name };
BOOST_DESCRIBE_ENUM(Keys, id, name)
inline std::string_view stringValue(Keys key) { return key == Keys::id ? "id" : "name"; }
constexpr ombrix::sync::ColumnType columnType(Keys) { return ombrix::sync::ColumnType::text; }
}  // namespace Shop

auto type = ombrix::idColumnTypeOf<Shop::Keys>();
