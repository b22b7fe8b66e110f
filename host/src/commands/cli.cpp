#include "commands/cli.hpp"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "commands/dispatcher.hpp"
#include "core/json_args.hpp"

namespace tavio::cli {

namespace {

struct CommandUsage {
    std::string_view name;
    std::string_view purpose;
    std::string_view arguments;  // a JSON example; empty when the command takes none
};

constexpr std::array<CommandUsage, 10> kUsages = {{
    {"scan_case_root", "扫描一个存放案件的根文件夹，列出识别出的候选案件", R"({"rootPath":"在办案件"})"},
    {"create_cases", "登记候选案件（候选取自 scan_case_root 的输出，只登记 selected 为 true 的）",
     R"({"candidates":[…scan_case_root 输出中的 candidates…]})"},
    {"list_local_cases", "列出已登记的本地案件", ""},
    {"bind_cloud_case_ids", "把本地案件与云端案件关联",
     R"({"bindings":[{"localCaseId":"<本地案件 id>","cloudCaseId":"<云端案件 id>"}]})"},
    {"update_local_case", "修改本地案件的名称或阶段（不填的保持不变）",
     R"({"id":"<本地案件 id>","name":"甲公司诉乙公司","stage":"一审"})"},
    {"delete_local_case", "移除一个本地案件的登记，文件夹和文件不动", R"({"id":"<本地案件 id>"})"},
    {"list_case_files", "列出案件文件夹中可识别的文件", R"({"sourcePath":"在办案件/甲公司诉乙公司"})"},
    {"read_case_file", "以 base64 输出案件文件夹中一个文件的内容", R"({"path":"在办案件/甲公司诉乙公司/起诉状.pdf"})"},
    {"save_case_file", "把 base64 内容保存为文件（targetDir 为 null 时存入下载文件夹），从不覆盖已有文件",
     R"({"targetDir":null,"fileName":"答辩状.docx","contentBase64":"UEsDBA=="})"},
    {"open_case_path", "用默认程序打开案件文件夹中的文件，reveal 为 true 时在文件管理器中显示",
     R"({"path":"在办案件/甲公司诉乙公司/起诉状.pdf","reveal":false})"},
}};

// The arguments that name a path; a relative one is read against the working folder.
constexpr std::array<std::string_view, 4> kPathArguments = {"rootPath", "sourcePath", "path", "targetDir"};

constexpr const char* kInvokeUsage = "用法：tavio-desktop invoke <命令> [<JSON 参数>]";

int failure(const std::string& message) {
    std::cerr << message << '\n';
    return 1;
}

bool isHelp(std::string_view argument) { return argument == "--help" || argument == "-h"; }

std::string overview() {
    std::string text = std::string(kInvokeUsage) +
                       "\n在命令行执行一条本地命令，结果以 JSON 输出到标准输出，失败时把原因输出到标准错误。\n"
                       "相对路径按当前工作目录解析。查看某条命令的参数：tavio-desktop invoke <命令> --help\n\n命令：\n";
    for (const auto& usage : kUsages) {
        text += "  " + std::string(usage.name) + "\n      " + std::string(usage.purpose) + "\n";
    }
    return text;
}

std::string commandUsage(const CommandUsage& usage) {
    std::string text = "用法：tavio-desktop invoke " + std::string(usage.name);
    if (!usage.arguments.empty()) text += " '" + std::string(usage.arguments) + "'";
    text += "\n" + std::string(usage.purpose) + "。\n";
    if (!usage.arguments.empty()) text += "路径可以是相对路径，按当前工作目录解析。\n";
    return text;
}

const CommandUsage* findUsage(std::string_view name) {
    for (const auto& usage : kUsages) {
        if (usage.name == name) return &usage;
    }
    return nullptr;
}

// Makes every non-empty relative path argument absolute against `base`; the candidates
// of `create_cases` carry theirs in `sourcePath`.
void resolveRelativePaths(nlohmann::json& args, const std::filesystem::path& base) {
    if (!args.is_object()) return;
    for (std::string_view key : kPathArguments) {
        auto it = args.find(key);
        if (it == args.end() || !it->is_string()) continue;
        const std::string text = it->get<std::string>();
        if (!text.empty() && text.front() != '/') *it = (base / text).string();
    }
    auto candidates = args.find("candidates");
    if (candidates != args.end() && candidates->is_array()) {
        for (auto& candidate : *candidates) resolveRelativePaths(candidate, base);
    }
}

}  // namespace

int runInvoke(int argc, char** argv) {
    if (argc < 3) return failure(overview());
    if (isHelp(argv[2])) {
        std::cout << overview();
        return 0;
    }
    const std::string name = argv[2];
    const CommandUsage* usage = findUsage(name);
    if (usage == nullptr || !commands::isLocalCommand(name)) {
        return failure("未知的本地命令：" + name);
    }
    if (argc >= 4 && isHelp(argv[3])) {
        std::cout << commandUsage(*usage);
        return 0;
    }
    if (argc > 4) return failure("参数过多：JSON 参数须作为一个整体传入");

    nlohmann::json args = nlohmann::json::object();
    if (argc == 4) {
        args = nlohmann::json::parse(argv[3], nullptr, /*allow_exceptions=*/false);
        if (args.is_discarded()) return failure("命令参数不是合法的 JSON");
    }
    std::error_code ec;
    const auto workingFolder = std::filesystem::current_path(ec);
    if (ec) return failure("无法确定当前工作目录，请使用绝对路径：" + ec.message());
    resolveRelativePaths(args, workingFolder);

    auto result = commands::dispatch(name, args);
    if (!result) return failure(result.message());
    std::cout << core::dumpJson(*result) << '\n';
    std::cout.flush();
    return std::cout.good() ? 0 : 1;
}

}  // namespace tavio::cli
