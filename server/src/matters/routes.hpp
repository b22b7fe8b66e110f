#pragma once
// The operations of matters under /api/main/tenants/{tenantId}.
//
// The matter record as every operation answers it (`matter`):
//   id, title, caseType (civil | criminal | administrative | arbitration | execution),
//   role (plaintiff | defendant), status (active | closed), causeCode (or null), caseNo,
//   court, ourParty, counterparty (text or null), smallClaims, foreignRelated (booleans),
//   version (integer, moves on every change), createdAt, updatedAt (ISO date-time text).
// main.createMatter takes title, caseType, role (required), causeCode, smallClaims,
//   foreignRelated, caseNo, court, ourParty, counterparty, idempotencyKey (optional) and
//   answers 201 { matter }. causeCode must name a cause of the case type's dictionary.
// main.updateMatter takes any of title, role, status, causeCode, smallClaims,
//   foreignRelated, caseNo, court, ourParty, counterparty (null or "" clears a text) and
//   optionally version (a stale one answers 409 STALE_VERSION); answers { matter }.
// main.listMatters: paged (current, pageSize), newest updatedAt first; query keyword
//   (searches title, case number, court and party names), status, caseType, role.
// main.getMatter answers { matter, proceedings: [ { id, sequence, stage, caseNumber,
//   courtName, createdAt } ] }.
// main.deleteMatter answers 204; main.batchDeleteMatters { ids } answers { deleted, ids };
//   an unknown id fails the whole batch with 404 and deletes nothing.
// main.getPlan answers { matterId, caseType, role, applicable, reason (when not
//   applicable), track (caseType, role, name, version, or null), currentStage, stages:
//   [ { code, name, state: done | current | upcoming } ] }.
// main.recycleBin.list (query limit 1-100, type) answers { entries: [ { type, id, title,
//   deletedAt } ] }; main.recycleBin.restore answers 204.
// main.extractCaseMeta { sourceText }: see case_meta.hpp. The overview and adopted
//   conclusions: see overview.hpp.

#include "api/router.hpp"
#include "matters/directory.hpp"
#include "matters/matters.hpp"
#include "matters/overview.hpp"
#include "matters/recycle_bin.hpp"
#include "reference/routes.hpp"

namespace tavio::matters {

struct RouteDeps {
    MatterDirectory& directory;
    RecycleBin& recycleBin;
    Matters& matters;
    Overviews& overviews;
    const reference::ReferenceData& reference;
};

api::RouteTable routes(RouteDeps deps);

}  // namespace tavio::matters
