#pragma once
// An explicit migration step: what the store cannot do by itself when a record changes (a
// renamed record type or column, a value rewritten, a table split). Steps are given to
// SqliteStore::migrate in order; each runs once per database, in its own transaction, and is
// recorded by its name in the table ombrix_migrations.
//
//   store.migrate({
//       {"2027-01 events keep their venue in a column",
//        [](SqliteStore& s) { s.execute("UPDATE events SET venue = json_extract(meta, '$.venue')"); }},
//       {"2027-02 Calendar.Event was Agenda.Event",
//        [](SqliteStore& s) { s.renameRecordType<Calendar::Event>("Agenda.Event"); }},
//   });
#include <functional>
#include <string>

namespace ombrix::hostkit {

class SqliteStore;

struct MigrationStep {
  std::string name;  // unique: the step's record in ombrix_migrations
  std::function<void(SqliteStore&)> run;
};

}  // namespace ombrix::hostkit
