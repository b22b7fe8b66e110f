#pragma once
// The procedure of a matter as the service keeps it: case events recorded and revoked, the
// deadline tasks and reminders their track's rules derive, manual tasks and preservation
// deadlines, the explanation of a deadline in words, and the analysis views built from
// them (panorama, relations, the context the assistant sees).
//
// Records answered:
//   event:    id, type, occurredAt, payload (object or null), revokedAt (null in force), recordedAt
//   task:     id, matterId or workspaceId, title, kind (deadline | estimate | checklist),
//             status (pending | done | dismissed | cancelled), origin (rule | manual),
//             dueAt (YYYY-MM-DD or null), note, reminderOffsets, suspended, holidayFallback,
//             trace (rule tasks; see derive.hpp), version, createdAt, updatedAt
//   reminder: id, taskId, status (pending | cancelled), fireAt (date-time, 09:00 China time)
// Recording answers 201 { event, outcome: { summary: { entries } } } and revoking
// { event, summary: { entries } }; an entry is { action (create | update | cancel |
// restore), taskId, title, dueAt }. Recording the same event again answers the event in
// force with no entries; revoking twice answers the revoked event with no entries.

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/paging.hpp"
#include "reference/tracks.hpp"
#include "matters/container.hpp"
#include "matters/directory.hpp"
#include "procedure/derive.hpp"
#include "procedure/rules.hpp"
#include "storage/database.hpp"

namespace tavio::procedure {

struct TaskQuery {
    std::optional<std::string> from;  // dueAt on or after (YYYY-MM-DD)
    std::optional<std::string> to;    // dueAt on or before
    std::optional<std::string> status;
};

// The assistant's explanation of a deadline from its title, its derivation in sentences and
// its basis as (law, article) pairs; answers {text, engine}. Set by the composition root
// once the AI engine is there.
using DeadlineNarrator = std::function<nlohmann::json(const std::string& title, const std::vector<std::string>& lines,
                                                      const std::vector<std::pair<std::string, std::string>>& basis)>;

class CaseProcedure {
public:
    CaseProcedure(storage::Database& db, matters::MatterDirectory& directory, const reference::TrackCatalogue& tracks);

    void setNarrator(DeadlineNarrator narrator) { narrator_ = std::move(narrator); }

    nlohmann::json listEvents(const std::string& tenantId, const std::string& matterId, const api::Page& page);
    nlohmann::json recordEvent(const std::string& tenantId, const std::string& matterId, const std::string& userId,
                               const nlohmann::json& body);
    nlohmann::json revokeEvent(const std::string& tenantId, const std::string& matterId, const std::string& eventId);

    nlohmann::json listMatterTasks(const std::string& tenantId, const std::string& matterId, const api::Page& page);
    nlohmann::json listTasks(const std::string& tenantId, const TaskQuery& query, const api::Page& page);
    nlohmann::json patchTask(const std::string& tenantId, const std::string& matterId, const std::string& taskId,
                             const nlohmann::json& body);
    nlohmann::json explainTask(const std::string& tenantId, const std::string& matterId, const std::string& taskId);
    nlohmann::json listReminders(const std::string& tenantId, const std::string& matterId, const api::Page& page);

    nlohmann::json createTask(const matters::ContainerRef& container, const nlohmann::json& body);
    nlohmann::json updateTask(const matters::ContainerRef& container, const std::string& taskId, const nlohmann::json& body);
    void removeTask(const matters::ContainerRef& container, const std::string& taskId);

    nlohmann::json timeline(const std::string& tenantId, const std::string& matterId);
    nlohmann::json relations(const std::string& tenantId, const std::string& matterId);
    nlohmann::json aiSnapshot(const std::string& tenantId, const std::string& matterId);

private:
    struct Outcome;
    const std::vector<DeadlineRule>& rulesFor(const matters::MatterFacts& matter) const;
    std::string eventName(const matters::MatterFacts& matter, const std::string& code) const;
    nlohmann::json eventRecord(const std::string& eventId);
    nlohmann::json taskRecord(const std::string& tenantId, const std::string& taskId);
    nlohmann::json matterTask(const matters::ContainerRef& container, const std::string& taskId);
    std::vector<RecordedEvent> eventsInForce(const std::string& tenantId, const std::string& matterId);
    nlohmann::json reconcile(const matters::MatterFacts& matter);
    void syncReminders(const std::string& tenantId, const std::string& taskId);

    storage::Database& db_;
    matters::MatterDirectory& directory_;
    matters::Containers containers_;
    const reference::TrackCatalogue& tracks_;
    std::map<std::pair<std::string, std::string>, std::vector<DeadlineRule>> rules_;
    DeadlineNarrator narrator_;
};

}  // namespace tavio::procedure
