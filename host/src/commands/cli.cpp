#include "commands/cli.hpp"

#include <cstdio>
#include <iostream>
#include <string>

#include "commands/dispatcher.hpp"
#include "core/json_args.hpp"

namespace tavio::cli {

namespace {

int failure(const std::string& message) {
    std::cerr << message << '\n';
    return 1;
}

}  // namespace

int runInvoke(int argc, char** argv) {
    if (argc < 3) return failure("用法：tavio-desktop invoke <命令> [<JSON 参数>]");
    if (argc > 4) return failure("参数过多：JSON 参数须作为一个整体传入");
    const std::string name = argv[2];
    if (!commands::isLocalCommand(name)) return failure("未知的本地命令：" + name);

    nlohmann::json args = nlohmann::json::object();
    if (argc == 4) {
        args = nlohmann::json::parse(argv[3], nullptr, /*allow_exceptions=*/false);
        if (args.is_discarded()) return failure("命令参数不是合法的 JSON");
    }
    auto result = commands::dispatch(name, args);
    if (!result) return failure(result.message());
    std::cout << core::dumpJson(*result) << '\n';
    std::cout.flush();
    return std::cout.good() ? 0 : 1;
}

}  // namespace tavio::cli
