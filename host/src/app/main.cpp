#include <string_view>

#include "app/desktop_main.hpp"
#include "commands/cli.hpp"

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "invoke") return tavio::cli::run_invoke(argc, argv);
    return tavio::app::run_desktop(argc, argv);
}
