#include "commands/dispatcher.hpp"

#include <array>
#include <string>

namespace tavio::commands {

namespace {
constexpr std::array<std::string_view, 10> kCommandNames = {
    "scan_case_root",  "create_cases",    "list_local_cases", "bind_cloud_case_ids",
    "update_local_case", "delete_local_case", "list_case_files", "read_case_file",
    "save_case_file",  "open_case_path",
};
}  // namespace

bool is_local_command(std::string_view name) {
    for (auto known : kCommandNames) {
        if (known == name) return true;
    }
    return false;
}

tavio::Result<nlohmann::ordered_json> dispatch(std::string_view name, const nlohmann::json&) {
    if (!is_local_command(name)) return fail("未知的本地命令：" + std::string(name));
    return fail("本地命令暂不可用：" + std::string(name));
}

}  // namespace tavio::commands
