#pragma once
// The command line of quorin-admin:
//
//   quorin-admin [--server URL] [--email EMAIL] [--password-file FILE] <command> [args] [flags]
//
// runAdmin parses the arguments (argv[0] left out), signs in as the commands that need it
// require, runs the command and answers its exit code: 0 done, 1 failed, 2 a usage error.
// The password never comes from the command line. Main thread only.

#include <string>
#include <vector>

#include "admin/command.h"

namespace quorin::admin {

int runAdmin(const std::vector<std::string>& args, Io& io);

}  // namespace quorin::admin
