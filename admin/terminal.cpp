/*
 * Asks for a line on the terminal, hiding the typing on request, and picks the password's source
 * for a sign-in. While echo is off, readLine shares the saved settings and a flag with a signal
 * handler, which puts the terminal back before the process dies. readPassword calls readLine, or
 * reads a file or standard input, and returns one non-empty line.
 */
#include "admin/terminal.h"

#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "admin/files.h"
#include "tree/status.h"

namespace quorin::admin {

namespace {

struct termios g_saved;           // the settings to restore on an interrupt
volatile sig_atomic_t g_echoOff;  // set while echo is off

// Putting back the default action and raising again lets the process end by the signal itself, so
// the parent sees an interrupt and not a normal exit.
extern "C" void restoreAndRaise(int sig) {
    if (g_echoOff) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Cuts at the first CR or LF, so "abc\r\n" gives "abc" and a password file may end in a newline.
std::string firstLine(std::string text) {
    const auto end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    return text;
}

}  // namespace

bool TtyTerminal::available() {
    return ::isatty(STDIN_FILENO) == 1;
}

std::optional<std::string> TtyTerminal::readLine(std::string_view prompt, bool echo) {
    std::cerr << prompt << std::flush;
    bool echoOff = false;
    if (!echo && ::tcgetattr(STDIN_FILENO, &g_saved) == 0) {
        struct termios quiet = g_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // Set before echo goes off: a signal in between restores settings that are still in force,
        // while the other order could leave the terminal mute.
        g_echoOff = 1;
        std::signal(SIGINT, restoreAndRaise);
        std::signal(SIGTERM, restoreAndRaise);
        echoOff = ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
    }
    std::string line;
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    if (echoOff) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
        std::cerr << "\n";
    }
    // Cleared after the restore, so a signal just before it restores once more, which does no
    // harm.
    g_echoOff = 0;
    if (!echo) {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    if (!got) return std::nullopt;
    return firstLine(std::move(line));
}

Result<std::string> readPassword(const Arguments& args, Io& io, const std::string& email) {
    std::string password;
    if (args.has("--password-file")) {
        const std::string file = args.value("--password-file");
        auto text = readFile(file);
        if (!text.ok())
            return Status::InvalidArgument("Cannot read the password file: " +
                                           text.status().message());
        password = firstLine(std::move(text).value());
        if (password.empty())
            return Status::InvalidArgument("The password file " + file + " is empty.");
        struct stat st {};
        // 077 selects the group and other bits: 0644 & 077 is 044 and warns, 0600 & 077 is 0.
        if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
            io.err << "quorin-admin: warning: other users can read the password file " << file
                   << " (mode " << mode << "); make it yours alone with: chmod 600 " << file
                   << "\n";
        }
    } else if (io.terminal) {
        auto typed = io.terminal->readLine("Password for " + email + ": ", false);
        if (!typed || typed->empty()) return Status::InvalidArgument("No password given.");
        password = std::move(*typed);
    } else {
        std::string line;
        if (!std::getline(io.in, line)) {
            return Status::InvalidArgument(
                "No password: give --password-file FILE or the password on standard input.");
        }
        password = firstLine(std::move(line));
        if (password.empty())
            return Status::InvalidArgument("The password on standard input is empty.");
    }
    return password;
}

}  // namespace quorin::admin
