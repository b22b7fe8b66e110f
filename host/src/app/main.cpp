/*
 * Sends an "invoke" first argument to the command-line runner; anything else starts the desktop
 * program.
 */
#include <string_view>

#include "app/desktop_main.hpp"
#include "commands/cli.hpp"

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "invoke") return tavio::cli::runInvoke(argc, argv);
    return tavio::app::runDesktop(argc, argv);
}
