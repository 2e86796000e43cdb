/*
 * Opens libpq connections, checks and remakes them between transactions, and turns libpq's errors
 * into one-line messages. connect() makes the connection; keepUsable() later tests that same
 * connection and resets it in place, so the caller's pointer stays valid. Both report failures
 * through messageOf().
 */
#include "store/pgconnection.h"

#include <vector>

namespace quorin::pg {

namespace {

// Notices (a table that already exists) stay out of the server's output.
void quiet(PGconn* conn) {
    // libpq's default processor prints notices to stderr; this empty one drops them.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
}

}  // namespace

std::string messageOf(PGconn* conn, const PGresult* r) {
    std::string m = r ? PQresultErrorMessage(r) : "";
    if (m.empty()) m = conn ? PQerrorMessage(conn) : "no connection";
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    for (char& c : m)
        if (c == '\n' || c == '\t') c = ' ';
    return m;
}

Status connect(const std::string& url, const std::string& password, const char* who,
               PGconn*& conn) {
    // The order matters: with expand_dbname set (the 1 passed below), fields of the URL in dbname
    // override entries before it, such as connect_timeout, while entries after it override the
    // URL.
    std::vector<const char*> keys = {"connect_timeout", "dbname", "application_name"};
    std::vector<const char*> values = {"5", url.c_str(), "quorin-server"};
    if (!password.empty()) {
        keys.push_back("password");
        values.push_back(password.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn) return Status::Internal(std::string(who) + ": out of memory");
    if (PQstatus(conn) != CONNECTION_OK)
        return Status::Unavailable(std::string(who) + ": cannot reach the PostgreSQL database: " +
                                   messageOf(conn, nullptr));
    quiet(conn);
    return Status::Ok();
}

Status keepUsable(PGconn* conn, const char* who, bool& remade) {
    remade = false;
    // (A server that stops says so before it closes: the first read takes its farewell, the
    // second finds the connection closed.)
    for (int read = 0;
         read < 2 && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE;
         ++read)
        PQconsumeInput(conn);
    if (PQstatus(conn) == CONNECTION_OK) return Status::Ok();
    // Set before the reset, so that it holds even when reconnecting fails: the old session and its
    // prepared statements are gone either way.
    remade = true;
    PQreset(conn);
    if (PQstatus(conn) != CONNECTION_OK)
        return Status::Unavailable(std::string(who) +
                                   ": the PostgreSQL database does not answer: " +
                                   messageOf(conn, nullptr));
    quiet(conn);
    return Status::Ok();
}

}  // namespace quorin::pg
