#pragma once
// The store part of the kit: the SQLite database and store, the rows and columns of records,
// statement parameters, queries, tables, migrations, the local DTO reader and the store's errors.
#include "ombrix/hostkit/store/record_columns.hpp"
#include "ombrix/hostkit/store/record_rows.hpp"
#include "ombrix/hostkit/store/sqlite_database.hpp"
#include "ombrix/hostkit/store/sqlite_store.hpp"
#include "ombrix/hostkit/store/statement_parameters.hpp"
#include "ombrix/hostkit/store/store_error.hpp"
#include "ombrix/hostkit/store/store_migration.hpp"
#include "ombrix/hostkit/store/store_query.hpp"
#include "ombrix/hostkit/store/store_reader.hpp"
#include "ombrix/hostkit/store/store_table.hpp"
