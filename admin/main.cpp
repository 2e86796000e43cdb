// quorin-admin: the maintainers' command line (see cli.h and docs/admin.md).

#include <unistd.h>

#include <iostream>
#include <memory>

#include "admin/cli.h"
#include "admin/terminal.h"

int main(int argc, char** argv) {
    using namespace quorin::admin;
    std::unique_ptr<TtyTerminal> terminal;
    // Where there is no terminal, the pointer stays empty and Io is handed null.
    if (TtyTerminal::available()) terminal = std::make_unique<TtyTerminal>();
    Io io{std::cin, std::cout, std::cerr, terminal.get(), ::isatty(STDERR_FILENO) == 1};
    // argv + 1 leaves out the program name; terminal outlives the call that uses it through io.
    const int code = runAdmin(std::vector<std::string>(argv + 1, argv + argc), io);
    std::cout.flush();
    return code;
}
