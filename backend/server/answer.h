#pragma once
// What a handler of the HTTP layer answers, independent of the HTTP library: a status, a body
// and its type, and extra headers. Plain value.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/jsonbody.h"
#include "tree/status.h"
#include "tree/value.h"

namespace quorin {

struct ApiAnswer {
    int status = 200;
    std::string body;
    std::string_view contentType = "application/json; charset=utf-8";  // always a literal
    std::vector<std::pair<std::string, std::string>> headers;
    std::string uid;  // the account the request ran as, for the access log

    static ApiAnswer json(const Value& v, int status = 200, bool pretty = false) {
        ApiAnswer a;
        a.status = status;
        a.body = dumpJson(v, pretty);
        return a;
    }
    static ApiAnswer noContent() {
        ApiAnswer a;
        a.status = 204;
        a.contentType = {};
        return a;
    }
    // The database dialect's error: {"error": "<text>"}.
    static ApiAnswer error(int status, const std::string& text) {
        return json(Value{{"error", text}}, status);
    }
};

// The HTTP status of a Status from the store or the rules.
inline int httpStatusOf(const Status& s) {
    switch (s.code()) {
        case Status::Code::Ok:
            return 200;
        case Status::Code::InvalidArgument:
            return 400;
        case Status::Code::Unauthenticated:
        case Status::Code::PermissionDenied:
            return 401;
        case Status::Code::NotFound:
            return 404;
        case Status::Code::FailedPrecondition:
            return 412;
        case Status::Code::Unavailable:
        case Status::Code::Cancelled:
            return 503;
        case Status::Code::Internal:
            return 500;
    }
    return 500;
}

inline ApiAnswer errorAnswer(const Status& s) {
    if (s.code() == Status::Code::PermissionDenied)
        return ApiAnswer::error(401, "Permission denied");
    // Internal details are for the server's log, not for the client.
    if (s.code() == Status::Code::Internal) return ApiAnswer::error(500, "Internal server error");
    return ApiAnswer::error(httpStatusOf(s), s.message());
}

}  // namespace quorin
