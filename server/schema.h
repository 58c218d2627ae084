// The board's schema, as numbered migrations. A migration is never edited
// once it has shipped: a change is a new one at the end. SQLite and
// PostgreSQL run the same statements but for the few types they name apart.
#pragma once

#include <string>
#include <vector>

namespace board {

enum class Dialect { Sqlite, Postgres };

// The statements of each migration, oldest first; migration n (from 1) brings
// the schema to version n.
std::vector<std::vector<std::string>> migrations(Dialect dialect);

}  // namespace board
