/*
 * Builds the JSON plan for one matter. It looks up the track for the matter's case type and role;
 * with no track it answers a non-applicable plan with no stages. Otherwise it copies the track's
 * identity, takes the current stage from the matter's current proceeding or the track's
 * initialStage, and marks each stage in track order. A closed matter keeps its stages but is
 * marked not applicable.
 */
#include "matters/plan.hpp"

namespace tavio::matters {

using nlohmann::json;

json planOf(const MatterFacts& matter, const reference::TrackCatalogue& tracks) {
    json plan = {{"matterId", matter.id}, {"caseType", matter.caseType}, {"role", matter.role}};
    auto track = tracks.find(matter.caseType, matter.role);
    if (!track) {
        plan["applicable"] = false;
        plan["reason"] = "这条程序线尚未建模，期限暂不自动生成";
        plan["track"] = nullptr;
        plan["stages"] = json::array();
        plan["currentStage"] = nullptr;
        return plan;
    }
    plan["track"] = {{"caseType", (*track)["caseType"]},
                     {"role", (*track)["role"]},
                     {"name", (*track)["name"]},
                     {"version", (*track)["version"]}};
    // The current proceeding's stage wins; without one it falls back to the track's initialStage,
    // or "" when the track has none.
    std::string current = matter.currentProceeding ? matter.currentProceeding->stage
                                                   : track->value("initialStage", std::string());
    bool known = false;
    // Example: stages a, b, c with current "b" gives done, current, upcoming; with current "x" not
    // in the track, all three are upcoming rather than done.
    for (const auto& stage : (*track)["stages"]) known = known || stage["code"] == current;
    json stages = json::array();
    std::string state = known ? "done" : "upcoming";
    for (const auto& stage : (*track)["stages"]) {
        if (stage["code"] == current) state = "current";
        stages.push_back({{"code", stage["code"]}, {"name", stage["name"]}, {"state", state}});
        if (state == "current") state = "upcoming";
    }
    plan["stages"] = stages;
    // An empty current stage answers null.
    plan["currentStage"] = current.empty() ? json(nullptr) : json(current);
    // Closing is checked after the stages are built, so a closed matter still shows where it
    // stood.
    if (matter.status == "closed") {
        plan["applicable"] = false;
        plan["reason"] = "案件已结案，不再推导期限";
    } else {
        plan["applicable"] = true;
    }
    return plan;
}

}  // namespace tavio::matters
