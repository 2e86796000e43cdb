#pragma once
// TtyTerminal is the operator's terminal on standard input: prompts go to standard error,
// and a line read without echo turns the terminal's echo off only while it is typed (and
// back on if the process is interrupted meanwhile). Main thread only.

#include "admin/command.h"
#include "tree/status.h"

namespace quorin::admin {

class TtyTerminal : public Terminal {
public:
    // Whether standard input is a terminal, so that a TtyTerminal can be used.
    static bool available();
    std::optional<std::string> readLine(std::string_view prompt, bool echo) override;
};

// The password of the signing-in account, never from the command line: the first line of
// the --password-file, else typed on the terminal without echo, else the first line of
// standard input. An empty password is refused.
Result<std::string> readPassword(const Arguments& args, Io& io, const std::string& email);

}  // namespace quorin::admin
