/*
 * The allowed code values, as string views, for a matter's case type, role and status, a party's
 * role, side and entity type, recycle-bin entry types and agent kinds. Matters::create and
 * Matters::update pass the first three lists to BodyReader::choice, so a value outside its list is
 * refused there.
 */
#pragma once
// The code values a matter and its parties take, as the contract sends them.

#include <initializer_list>
#include <string_view>

namespace tavio::matters {

inline const std::initializer_list<std::string_view> kCaseTypes = {"civil", "criminal", "administrative",
                                                                      "arbitration", "execution"};
inline const std::initializer_list<std::string_view> kRoles = {"plaintiff", "defendant"};
inline const std::initializer_list<std::string_view> kStatuses = {"active", "closed"};

// Thirteen codes; "other" is the last one.
inline const std::initializer_list<std::string_view> kPartyRoles = {
    "plaintiff",       "defendant",          "third_party",          "private_prosecutor",
    "applicant",       "respondent",         "appellant",            "appellee",
    "execution_applicant", "execution_respondent", "compensation_claimant", "compensation_obligor",
    "other"};
inline const std::initializer_list<std::string_view> kSides = {"ours", "opposing", "third", "neutral"};
inline const std::initializer_list<std::string_view> kEntityTypes = {"natural", "organization"};
inline const std::initializer_list<std::string_view> kRecycleTypes = {"matter", "workspace", "document",
                                                                          "material", "party"};
inline const std::initializer_list<std::string_view> kAgentKinds = {"lawyer", "citizen", "relative", "staff"};

}  // namespace tavio::matters
