#pragma once
// A Status is the outcome of an operation: ok, or a code with a message for people. A
// Result<T> is a value or a non-ok Status. Both are plain values, safe to copy between
// threads; errors travel as values, never as exceptions across layers.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quorin {

class Status {
public:
    enum class Code {
        Ok,
        InvalidArgument,     // a bad key, path, value or request: 400
        Unauthenticated,     // token missing, expired or invalid: 401
        PermissionDenied,    // the access rules refuse: 401 "Permission denied"
        NotFound,            // 404
        FailedPrecondition,  // 412, or an account error such as EMAIL_EXISTS
        Unavailable,         // the service cannot be reached or is shutting down: 503
        Cancelled,           // the request was still open when its owner went away
        Internal,            // 500
    };

    Status() = default;
    static Status Ok() { return {}; }
    static Status InvalidArgument(std::string m) { return {Code::InvalidArgument, std::move(m)}; }
    static Status Unauthenticated(std::string m) { return {Code::Unauthenticated, std::move(m)}; }
    static Status PermissionDenied(std::string m = "Permission denied") {
        return {Code::PermissionDenied, std::move(m)};
    }
    static Status NotFound(std::string m) { return {Code::NotFound, std::move(m)}; }
    static Status FailedPrecondition(std::string m) {
        return {Code::FailedPrecondition, std::move(m)};
    }
    static Status Unavailable(std::string m) { return {Code::Unavailable, std::move(m)}; }
    static Status Cancelled(std::string m = "cancelled") { return {Code::Cancelled, std::move(m)}; }
    static Status Internal(std::string m) { return {Code::Internal, std::move(m)}; }

    bool ok() const { return m_code == Code::Ok; }
    bool cancelled() const { return m_code == Code::Cancelled; }
    Code code() const { return m_code; }
    // For account errors this is the dialect's code ("EMAIL_EXISTS", "INVALID_PASSWORD", ...).
    const std::string& message() const { return m_message; }
    std::string toString() const;

    friend bool operator==(const Status&, const Status&) = default;

private:
    Status(Code c, std::string m) : m_code(c), m_message(std::move(m)) {}
    Code m_code = Code::Ok;
    std::string m_message;
};

inline std::string Status::toString() const {
    static constexpr const char* names[] = {
        "OK",        "Invalid argument",    "Unauthenticated", "Permission denied",
        "Not found", "Failed precondition", "Unavailable",     "Cancelled",
        "Internal"};
    std::string s = names[static_cast<int>(m_code)];
    if (!m_message.empty() && m_message != s) s += ": " + m_message;
    return s;
}

template <typename T>
class Result {
public:
    Result(T value) : m_v(std::move(value)) {}         // NOLINT: implicit by design
    Result(Status status) : m_v(std::move(status)) {}  // NOLINT: must not be ok

    bool ok() const { return m_v.index() == 0; }
    const T& value() const& { return std::get<0>(m_v); }
    T& value() & { return std::get<0>(m_v); }
    T&& value() && { return std::get<0>(std::move(m_v)); }
    const T* operator->() const { return &std::get<0>(m_v); }
    const T& operator*() const { return std::get<0>(m_v); }
    Status status() const { return ok() ? Status::Ok() : std::get<1>(m_v); }

private:
    std::variant<T, Status> m_v;
};

}  // namespace quorin
