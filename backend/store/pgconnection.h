#pragma once
// What the PostgreSQL engines (the tree's and the accounts') share of libpq: making a
// connection, making it again once it broke, and one-line messages. `who` names the store in
// every message ("tree store", "account store").

#include <libpq-fe.h>

#include <memory>
#include <string>

#include "tree/status.h"

namespace quorin::pg {

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// What went wrong, on one line: the result's error, else the connection's.
std::string messageOf(PGconn* conn, const PGresult* r);

// A connection by libpq connection string or URL; `password`, when not empty, is used in place
// of one the URL does not carry. A database that does not answer holds the call for at most
// 5 s (the URL's own connect_timeout wins). The caller owns the connection (PQfinish), which
// is set even when the Status is not ok.
Status connect(const std::string& url, const std::string& password, const char* who,
               PGconn*& conn);

// Between transactions: reads what the server sent meanwhile (so that a server that went away
// is noticed before a statement is sent, not by its failure) and connects again when the
// connection broke, setting `remade` (what was prepared on the old one is gone).
Status keepUsable(PGconn* conn, const char* who, bool& remade);

}  // namespace quorin::pg
