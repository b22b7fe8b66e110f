#include <cstdio>
#include <string_view>

#include "commands/cli.hpp"

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "invoke") return tavio::cli::run_invoke(argc, argv);
    std::puts("tavio-desktop 0.1.2\n用法：tavio-desktop invoke <命令> [<JSON 参数>]");
    return 0;
}
