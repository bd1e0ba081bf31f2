#pragma once
// Everything of the host kit.
#include "ombrix/hostkit/record_columns.hpp"
#include "ombrix/hostkit/record_rows.hpp"
#include "ombrix/hostkit/sqlite_database.hpp"
#include "ombrix/hostkit/sqlite_store.hpp"
#include "ombrix/hostkit/store_error.hpp"
#include "ombrix/hostkit/store_reader.hpp"
#include "ombrix/hostkit/version.hpp"
