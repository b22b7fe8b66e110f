#pragma once
// Work records (工作记录) of a container: hours worked, fees received, expenses paid, and
// their sums. Amounts are kept in fen and answered in yuan.
// Record: id, kind (work_log | fee | expense), occurredAt (ISO date-time), minutes
// (work_log), amount (yuan; fee and expense), description, billable, version, createdAt,
// updatedAt. Summary: minutes, billableMinutes, fees, expenses (yuan).

#include <nlohmann/json.hpp>

#include "api/call.hpp"
#include "api/paging.hpp"
#include "matters/container.hpp"

namespace tavio::matters {

class WorkRecords {
public:
    WorkRecords(storage::Database& db, const Containers& containers) : db_(db), containers_(containers) {}

    nlohmann::json list(const ContainerRef& container, const api::Page& page);
    nlohmann::json summary(const ContainerRef& container);
    nlohmann::json create(const ContainerRef& container, const api::Principal& user, const nlohmann::json& body);
    nlohmann::json update(const ContainerRef& container, const std::string& recordId, const nlohmann::json& body);
    void remove(const ContainerRef& container, const std::string& recordId);

private:
    nlohmann::json record(const ContainerRef& container, const std::string& recordId);

    storage::Database& db_;
    const Containers& containers_;
};

// "2026-03-01" or an ISO date-time naming a real day and time → the stored ISO text
// ("2026-03-01T00:00:00.000Z" for a bare date); none for anything else.
std::optional<std::string> isoDateTime(const std::string& text);

}  // namespace tavio::matters
