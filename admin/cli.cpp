#include "admin/cli.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>

#include "admin/session.h"
#include "admin/terminal.h"
#include "client/rest/resttransport.h"
#include "version/version.h"

namespace quorin::admin {

namespace {

// Accepted before or after the command. Each of them takes a value, and printUsage relies on it by
// writing VALUE after every one; a global switch would need the test that the command flags get
// there.
constexpr std::array<Flag, 5> kGlobalFlags{{
    {"--server", true, "the quorin-server to sign in to, e.g. http://127.0.0.1:8787"},
    {"--email", true, "the maintainer's e-mail"},
    {"--password-file", true, "read the password from the first line of FILE"},
    {"--ca-cert", true, "trust this certificate (PEM) for an https server"},
    {"--timeout", true, "seconds to wait for each answer of the server (60)"},
}};

void printUsage(std::ostream& to) {
    to << "usage: quorin-admin --server URL --email EMAIL [--password-file FILE] <command> "
          "[args]\n       quorin-admin --version\n\n"
          "The password is asked for on the terminal, read from --password-file, or read from\n"
          "standard input when it is not a terminal; never from the command line.\n\ncommands:\n";
    for (const Command& c : commands()) {
        std::string head =
            "  " + std::string(c.name) + (c.usage.empty() ? "" : " " + std::string(c.usage));
        to << head << "\n      " << c.summary << "\n";
        for (const Flag& f : c.flags)
            to << "      " << f.name << (f.takesValue ? " VALUE" : "") << "  " << f.help << "\n";
    }
    to << "\noptions:\n";
    for (const Flag& f : kGlobalFlags) to << "  " << f.name << " VALUE  " << f.help << "\n";
}

// Names must match in full, so a shortened flag is not accepted. The pointer refers to the table
// behind the span and stays valid as long as that table does.
const Flag* findFlag(std::span<const Flag> flags, std::string_view name) {
    for (const Flag& f : flags)
        if (f.name == name) return &f;
    return nullptr;
}

int usageError(Io& io, const std::string& message) {
    io.err << "quorin-admin: " << message << "\n(quorin-admin --help lists the commands)\n";
    return kExitUsage;
}

}  // namespace

int runAdmin(const std::vector<std::string>& args, Io& io) {
    const Command* command = nullptr;
    Arguments parsed;
    bool flagsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!flagsEnded && (a == "--help" || a == "-h")) {
            printUsage(io.out);
            return kExitOk;
        }
        if (!flagsEnded && !command && a == "--version") {
            io.out << "quorin-admin " << kVersion << "\n";
            return kExitOk;
        }
        if (!flagsEnded && a == "--") {
            flagsEnded = true;
            continue;
        }
        if (flagsEnded || a.rfind("--", 0) != 0) {
            if (!command) {
                command = findCommand(a);
                if (!command) return usageError(io, "unknown command \"" + a + "\"");
            } else {
                parsed.positional.push_back(a);
            }
            continue;
        }
        std::string name = a, value;
        bool inline_ = false;
        if (auto eq = a.find('='); eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inline_ = true;
        }
        if (name == "--password") {
            return usageError(
                io,
                "a password is never taken on the command line; use --password-file FILE, "
                "standard input or the prompt");
        }
        const Flag* flag = findFlag(kGlobalFlags, name);
        if (!flag && command) flag = findFlag(command->flags, name);
        if (!flag) {
            return usageError(
                io, command ? "unknown option " + name + " for " + std::string(command->name)
                            : "unknown option " + name + " (command options go after the command)");
        }
        if (flag->takesValue && !inline_) {
            if (i + 1 >= args.size()) return usageError(io, name + " needs a value");
            value = args[++i];
        } else if (!flag->takesValue && inline_) {
            return usageError(io, name + " takes no value");
        }
        if (parsed.has(name)) return usageError(io, name + " is given twice");
        parsed.flags.emplace(name, value);
    }
    if (!command) {
        printUsage(io.err);
        return kExitUsage;
    }
    const std::size_t n = parsed.positional.size();
    if (n < command->minArgs || n > command->maxArgs) {
        return usageError(io,
                          "usage: quorin-admin " + std::string(command->name) +
                              (command->usage.empty() ? "" : " " + std::string(command->usage)));
    }

    CommandContext context{io, parsed, nullptr};
    if (!command->signsIn) return command->run(context);

    std::string server = parsed.value("--server");
    while (server.size() > 1 && server.back() == '/')
        server.pop_back();  // "https://host/" names the same server
    const std::string email = parsed.value("--email");
    if (server.empty()) return usageError(io, std::string(command->name) + " needs --server URL");
    if (email.empty()) return usageError(io, std::string(command->name) + " needs --email EMAIL");
    RestOptions options;
    options.baseUrl = server;
    options.caCertFile = parsed.value("--ca-cert");
    options.timeout = std::chrono::seconds(60);
    if (parsed.has("--timeout")) {
        const std::string t = parsed.value("--timeout");
        char* end = nullptr;
        const long seconds = std::strtol(t.c_str(), &end, 10);
        if (t.empty() || *end != '\0' || seconds <= 0 || seconds > 3600) {
            return usageError(io, "--timeout takes a number of seconds from 1 to 3600");
        }
        options.timeout = std::chrono::seconds(seconds);
    }

    auto password = readPassword(parsed, io, email);
    if (!password.ok()) {
        io.err << "quorin-admin: " << password.status().message() << "\n";
        return kExitFailed;
    }
    auto session = AdminSession::signIn(options, email, password.value());
    std::fill(password.value().begin(), password.value().end(), '\0');
    if (!session.ok()) {
        io.err << "quorin-admin: " << session.status().message() << "\n";
        return kExitFailed;
    }
    context.session = session.value().get();
    return command->run(context);
}

}  // namespace quorin::admin
