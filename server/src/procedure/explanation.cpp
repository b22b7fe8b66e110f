#include "procedure/service.hpp"

namespace tavio::procedure {

using nlohmann::json;

namespace {
// "10月9日" for a date text; the text itself when it is not one.
std::string shortDate(const json& value) {
    if (!value.is_string()) return "";
    const auto& text = value.get_ref<const std::string&>();
    auto date = dates::parseDate(text.substr(0, 10));
    return date ? std::to_string(date->year) + "年" + std::to_string(date->month) + "月" + std::to_string(date->day) + "日" : text;
}

const char* statusLabel(const std::string& status) {
    if (status == "pending") return "待办理";
    if (status == "done") return "已办理";
    if (status == "dismissed") return "已忽略";
    if (status == "cancelled") return "已取消";
    return "状态不明";
}
}  // namespace

// The trace of a deadline in words: where it starts, the period, deferrals, suspensions,
// cancellation, the basis and the status. Written with no field names so the interface can
// show it as it is. With the AI engine composed in, the engine explains it from these
// sentences and the basis (quoted from the statute corpus); without, the rule record quotes
// the basis as the trace holds it.
json CaseProcedure::explainTask(const std::string& tenantId, const std::string& matterId, const std::string& taskId) {
    json task;
    std::vector<std::string> lines, quotes;
    std::vector<std::pair<std::string, std::string>> basis;
    {
        // The store is read under its lock; the engine (perhaps a model far away) is asked after.
        auto db = db_.lock();
        auto matter = directory_.require(tenantId, matterId);
        task = matterTask({tenantId, "matter", matterId}, taskId);
        const auto& trace = task["trace"];
        auto name = [&](const json& ref) { return "「" + eventName(matter, ref.value("eventCode", "")) + "」（" + shortDate(ref["occurredAt"]) + "）"; };
        if (trace.is_object()) {
            lines.push_back("这条期限由" + name(trace["sourceEvent"]) + "按办案规则推导。");
            if (trace.contains("start")) lines.push_back("期间自履行期限届满之日 " + shortDate(trace["start"]["date"]) + " 起算。");
            const auto& due = trace["due"];
            std::string rule = due["kind"] == "daysAfterEvent"     ? "自次日起算 " + due["days"].dump() + " 日"
                               : due["kind"] == "monthsAfterEvent" ? "按月计算 " + due["months"].dump() + " 个月，到期月的对应日为最后一日"
                               : due["kind"] == "yearsAfterEvent"  ? "按年计算 " + due["years"].dump() + " 年，到期月的对应日为最后一日"
                               : due.contains("dateField")         ? std::string("以事件里填写的日期为准")
                                                                   : "按事件里填写的天数（" + due.value("days", json(0)).dump() + " 日）计算";
            lines.push_back("期间" + rule + "，届满日为 " + shortDate(trace["dueAt"]) + "。");
            for (const auto& suspension : trace.value("suspensions", json::array())) {
                std::string text = "因" + name(suspension["suspendedBy"]) + "暂停计算";
                text += suspension.contains("resumedBy") ? " " + suspension["days"].dump() + " 日，" + name(suspension["resumedBy"]) + "后恢复。"
                                                         : "，尚未恢复。";
                lines.push_back(text);
            }
            if (trace.contains("deferral")) lines.push_back(trace["deferral"]["reason"].get<std::string>() + "。");
            if (trace.contains("cancellation")) lines.push_back("因" + name(trace["cancellation"]["cancelledBy"]) + "，这条期限已取消。");
            for (const auto& entry : trace.value("basis", json::array())) {
                basis.emplace_back(entry["law"].get<std::string>(), entry["article"].get<std::string>());
                quotes.push_back("依据《" + basis.back().first + "》" + basis.back().second + "：" + entry["quote"].get<std::string>());
            }
        } else {
            lines.push_back(task["origin"] == "manual" ? "这是手动添加的任务，没有规则推导过程。" : "服务端没有留下这条期限的推导记录。");
        }
    }
    lines.push_back(task["dueAt"].is_null() ? "没有设定期限。" : "到期日 " + shortDate(task["dueAt"]) + "，当前" + statusLabel(task["status"]) + "。");
    if (narrator_) {
        auto told = narrator_(task.value("title", ""), lines, basis);
        return {{"taskId", taskId}, {"explanation", told["text"]}, {"source", told["engine"]}};
    }
    lines.insert(lines.end() - 1, quotes.begin(), quotes.end());
    std::string text;
    for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
    return {{"taskId", taskId}, {"explanation", text}, {"source", "rules"}};
}

}  // namespace tavio::procedure
