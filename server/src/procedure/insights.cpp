/*
 * Builds three read-only views of one matter: a timeline merging events, tasks, notes and work
 * records; a graph of parties, their agents and the relations between sides; and the snapshot
 * given to the assistant, with a hash of its content. Each method first resolves the matter
 * through the directory, then runs only SELECT queries through one database handle and reshapes
 * the rows into JSON.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "procedure/service.hpp"

namespace tavio::procedure {

using nlohmann::json;

namespace {
// Any status other than the three named, cancelled included, falls through to the cancelled label.
const char* statusLabel(const std::string& status) {
    if (status == "pending") return "待办理";
    if (status == "done") return "已办理";
    if (status == "dismissed") return "已忽略";
    return "已取消";
}

// A stable fingerprint of the context (FNV-1a, 64 bits) so the assistant can tell it changed.
std::string fingerprint(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ULL;
    char buffer[17];
    // %016llx zero-pads to exactly 16 hex digits, which with the terminator fills the 17-byte
    // buffer, so every fingerprint has the same length.
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(hash));
    return buffer;
}

// Strings appear bare and other values as JSON text; keys follow the json object's sorted order,
// so {"days":15,"court":"A"} gives court：A；days：15, and a non-object gives an empty string.
std::string payloadText(const json& payload) {
    std::string text;
    if (!payload.is_object()) return text;
    for (const auto& [key, value] : payload.items()) {
        text += (text.empty() ? "" : "；") + key + "：" + (value.is_string() ? value.get<std::string>() : value.dump());
    }
    return text;
}
}  // namespace

// Everything that happened in the matter, newest first: events, tasks, notes and work records.
json CaseProcedure::timeline(const std::string& tenantId, const std::string& matterId) {
    auto db = db_.lock();
    auto matter = directory_.require(tenantId, matterId);
    json entries = json::array();
    {
        auto q = db.query("SELECT id, type, occurred_at, payload, revoked_at FROM matter_events WHERE tenant_id = ? AND matter_id = ?");
        q.with(tenantId, matterId);
        while (q.next()) {
            std::string text = q.isNull(3) ? "" : payloadText(json::parse(q.text(3)));
            // A revoked event stays in the timeline with the revoked label placed before its
            // payload text, or standing alone when there is no payload text.
            if (!q.isNull(4)) text = "已撤销" + (text.empty() ? "" : "；" + text);
            entries.push_back({{"kind", "event"}, {"refId", q.text(0)}, {"date", q.text(2)}, {"dateText", q.text(2)},
                               {"title", eventName(matter, q.text(1))}, {"text", text}});
        }
    }
    {
        // Cancelled tasks are left out; a task without a due date gets no date members and so
        // sorts after every dated entry.
        auto q = db.query(
            "SELECT id, title, due_at, status FROM tasks WHERE tenant_id = ? AND container_kind = 'matter' AND container_id = ?"
            " AND status <> 'cancelled'");
        q.with(tenantId, matterId);
        while (q.next()) {
            json entry = {{"kind", "task"}, {"refId", q.text(0)}, {"title", q.text(1)}, {"text", statusLabel(q.text(3))}};
            if (!q.isNull(2)) entry.update({{"date", q.text(2)}, {"dateText", q.text(2)}});
            entries.push_back(std::move(entry));
        }
    }
    {
        auto q = db.query("SELECT id, text, created_at FROM notes WHERE tenant_id = ? AND container_kind = 'matter' AND container_id = ?");
        q.with(tenantId, matterId);
        while (q.next()) {
            // Notes and records keep the full timestamp in date for ordering but show only its
            // first ten characters, the day.
            entries.push_back({{"kind", "note"}, {"refId", q.text(0)}, {"date", q.text(2)}, {"dateText", q.text(2).substr(0, 10)},
                               {"title", "便签"}, {"text", q.text(1)}});
        }
    }
    {
        auto q = db.query(
            "SELECT id, description, occurred_at FROM work_records WHERE tenant_id = ? AND container_kind = 'matter' AND container_id = ?");
        q.with(tenantId, matterId);
        while (q.next()) {
            entries.push_back({{"kind", "record"}, {"refId", q.text(0)}, {"date", q.text(2)}, {"dateText", q.text(2).substr(0, 10)},
                               {"title", "工作记录"}, {"text", q.text(1)}});
        }
    }
    // Dated entries come before undated ones and go newest first by string comparison, which
    // orders ISO text correctly: "2026-03-05T09:30" precedes "2026-03-05". Ties and undated tasks
    // keep their appended order because the sort is stable.
    std::stable_sort(entries.begin(), entries.end(), [](const json& a, const json& b) {
        bool da = a.contains("date"), db = b.contains("date");
        if (da != db) return da;
        return da && a["date"].get<std::string>() > b["date"].get<std::string>();
    });
    return {{"entries", entries}};
}

// The parties and their representatives: an agent is joined to the party it acts for;
// parties on the same side are joined as such, ours and the opposing side as opponents.
json CaseProcedure::relations(const std::string& tenantId, const std::string& matterId) {
    auto db = db_.lock();
    directory_.require(tenantId, matterId);
    json nodes = json::array(), edges = json::array();
    // Holds the parties already read, so each new party is compared once with every earlier one
    // and each side edge runs from the earlier party to the later.
    std::vector<std::pair<std::string, std::string>> sides;  // party id, side
    auto q = db.query(
        "SELECT id, name, role, side, agents FROM parties WHERE tenant_id = ? AND container_kind = 'matter' AND container_id = ?"
        " AND deleted_at IS NULL ORDER BY position");
    q.with(tenantId, matterId);
    while (q.next()) {
        std::string id = q.text(0), side = q.text(3);
        nodes.push_back({{"id", id}, {"kind", "party"}, {"label", q.text(1)}, {"side", side}, {"role", q.text(2)}});
        auto agents = json::parse(q.text(4));
        for (std::size_t i = 0; i < agents.size(); ++i) {
            // Agent i of party P gets the id "P:agent:i", which keeps agent ids distinct across
            // parties.
            std::string agentId = id + ":agent:" + std::to_string(i);
            std::string label = agents[i].value("name", "代理人");
            if (agents[i].contains("firm") && agents[i]["firm"].is_string()) label += "（" + agents[i]["firm"].get<std::string>() + "）";
            nodes.push_back({{"id", agentId}, {"kind", "agent"}, {"label", label}});
            edges.push_back({{"from", agentId}, {"to", id}, {"kind", "agent"}, {"label", "代理"}});
        }
        // Example: A ours, B opposing, C ours, in that order, give A→B opposing, then A→C
        // same_side and B→C opposing; a neutral party gets no side edges.
        for (const auto& [otherId, otherSide] : sides) {
            if (otherSide == side && side != "neutral") {
                edges.push_back({{"from", otherId}, {"to", id}, {"kind", "same_side"}, {"label", "同一方"}});
            } else if ((otherSide == "ours" && side == "opposing") || (otherSide == "opposing" && side == "ours")) {
                edges.push_back({{"from", otherId}, {"to", id}, {"kind", "opposing"}, {"label", "对立"}});
            }
        }
        sides.emplace_back(id, side);
    }
    return {{"nodes", nodes}, {"edges", edges}};
}

// What the assistant sees of the matter's procedure: events in force and open tasks.
json CaseProcedure::aiSnapshot(const std::string& tenantId, const std::string& matterId) {
    auto db = db_.lock();
    directory_.require(tenantId, matterId);
    json facts = json::array(), tasks = json::array();
    {
        // Only events in force, in occurrence order with seq breaking ties, so unchanged facts
        // always serialize the same way.
        auto q = db.query(
            "SELECT id, occurred_at, type, payload FROM matter_events WHERE tenant_id = ? AND matter_id = ? AND revoked_at IS NULL"
            " ORDER BY occurred_at, seq");
        q.with(tenantId, matterId);
        while (q.next()) {
            facts.push_back({{"id", q.text(0)}, {"occurredAt", q.text(1)}, {"type", q.text(2)},
                             {"payload", q.isNull(3) ? json(nullptr) : json::parse(q.text(3))}});
        }
    }
    {
        // Dated tasks come first by due date and undated ones last, seq breaking ties; the fixed
        // order keeps versionHash steady for unchanged data.
        auto q = db.query(
            "SELECT id, title, due_at, status FROM tasks WHERE tenant_id = ? AND container_kind = 'matter' AND container_id = ?"
            " AND status <> 'cancelled' ORDER BY due_at IS NULL, due_at, seq");
        q.with(tenantId, matterId);
        while (q.next()) {
            tasks.push_back({{"id", q.text(0)}, {"title", q.text(1)}, {"dueDate", q.isNull(2) ? json(nullptr) : json(q.text(2))},
                             {"status", q.text(3)}});
        }
    }
    // Any change to an event in force or to a listed task field alters the dumped text and so the
    // hash.
    return {{"facts", facts}, {"tasks", tasks}, {"versionHash", fingerprint(facts.dump() + tasks.dump())}};
}

}  // namespace tavio::procedure
