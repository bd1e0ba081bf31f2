#pragma once
// The database record mapping: storable contracts, naming rules, insert statements and
// column lists.
#include "ombrix/storage/as_dictionary.hpp"
#include "ombrix/storage/codable_helper_error.hpp"
#include "ombrix/storage/database_storable.hpp"
#include "ombrix/storage/hashable.hpp"
#include "ombrix/storage/insert_statement.hpp"
#include "ombrix/storage/key_policies.hpp"
#include "ombrix/storage/keyed_database_storable.hpp"
#include "ombrix/storage/optional_encoding_reflectable.hpp"
#include "ombrix/storage/snake_case.hpp"
#include "ombrix/storage/table_names.hpp"
#include "ombrix/storage/table_representing.hpp"
#include "ombrix/storage/table_schema_iterable.hpp"
