// Runs the contract cases in cases/*.json against a real server: each case starts a fresh
// service on a free loopback port and plays its steps in order — requests in, status and
// body out — with good and bad requests side by side.
//
// Steps:
//   {"signup": "alice"}  registers alice@example.test through the e-mailed code and signs in;
//                        saves alice.token, alice.id, alice.personal, alice.email
//   {"mail": "alice", "kind": "registration|password|invitation", "save": "code"}
//                        saves the newest code mailed to that user (or literal address)
//   {"send": "METHOD /path", "as": "alice" | "token": "...", "body": {...} | "raw": "..." |
//    "bodySize": n, "form": {...}, "headers": {...}, "status": 200, "expect": pattern,
//    "expectHeaders": {...}, "expectText": "...",
//    "bodyContains": ["text", ...]}
//                        a path may be a whole URL of the server (an upload target, a download
//                        link); "form" posts multipart/form-data: {"fields": object or saved
//                        JSON text, "set": {...} (added or replaced), "drop": [names],
//                        "file": {"filename", "contentType", "content"}} with the file last
//   {"drain": true}      waits until the background reading and analysis are idle
// A case may set "service": {"uploadCredentialSeconds": n}.
// Strings may use ${name} for saved values. Patterns match objects member by member
// (other members may exist) and arrays item by item; string patterns: "$any", "$string",
// "$number", "$absent", "$null", "$nonempty", "$len:N", "$save:name"; {"$contains": p}
// matches an array with some item matching p, {"$lacks": p} one with none.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "files/store.hpp"
#include "support/http_client.hpp"
#include "support/test_server.hpp"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Identifies one case by its file and its position in that file's cases. testName is the file stem
// with every character that is not a letter or digit turned into '_', followed by the 1-based
// index: case 0 of sign-up.json becomes sign_up_1.
struct CaseRef {
    std::string file;
    std::size_t index;
    std::string testName;
};

// Parses with exceptions enabled, so a malformed case file throws instead of giving a discarded
// value.
json readFile(const std::string& path) {
    std::ifstream in(path);
    return json::parse(in);
}

// Files are sorted, so the order of cases and their names do not depend on the order the directory
// lists them in.
std::vector<CaseRef> allCases() {
    std::vector<CaseRef> refs;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(TAVIO_CONTRACT_CASES)) {
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        auto doc = readFile(file.string());
        for (std::size_t i = 0; i < doc.at("cases").size(); ++i) {
            std::string stem = file.stem().string();
            for (auto& c : stem) {
                if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
            }
            refs.push_back({file.string(), i, stem + "_" + std::to_string(i + 1)});
        }
    }
    return refs;
}

// Names the case in failure reports instead of printing its bytes.
void PrintTo(const CaseRef& ref, std::ostream* out) { *out << ref.testName; }

// Holds one case's saved values: ${name} in a later step reads whatever an earlier step saved
// through a $save: pattern, a mail step or a signup. One client sends every request of the case.
class Player {
public:
    explicit Player(tavio::testing::TestServer& server) : server_(server), client_(server.origin()) {}

    // Each step is dispatched on the first of these keys it has, checked in this order, so a step
    // holding both mail and send is handled as mail only. An unknown step is a fatal failure, and
    // the case loop stops when it sees one.
    void play(const json& step) {
        if (step.contains("signup")) return signup(step["signup"].get<std::string>());
        if (step.contains("mail")) return mail(step);
        if (step.contains("send")) return send(step);
        if (step.contains("drain")) return server_.service().drainBackgroundWork();
        FAIL() << "unknown step " << step.dump();
    }

private:
    // Copies the text between matches and puts each ${name}'s saved value in its place. An unknown
    // name is a non-fatal failure and leaves nothing behind: with a.id unset, "/x/${a.id}/y"
    // becomes "/x//y".
    std::string substitute(const std::string& text) {
        static const std::regex placeholder(R"(\$\{([^}]+)\})");
        std::string out;
        auto begin = std::sregex_iterator(text.begin(), text.end(), placeholder);
        std::size_t last = 0;
        for (auto it = begin; it != std::sregex_iterator(); ++it) {
            out += text.substr(last, static_cast<std::size_t>(it->position()) - last);
            auto name = (*it)[1].str();
            auto found = vars_.find(name);
            if (found == vars_.end()) {
                ADD_FAILURE() << "no saved value " << name;
            } else {
                out += found->second;
            }
            last = static_cast<std::size_t>(it->position() + it->length());
        }
        return out + text.substr(last);
    }

    // Substitutes inside every string of a JSON tree; object keys are left as written, and
    // numbers, booleans and null pass through unchanged.
    json substituteAll(const json& value) {
        if (value.is_string()) return substitute(value.get<std::string>());
        if (value.is_array() || value.is_object()) {
            json copy = value;
            for (auto& item : copy) item = substituteAll(item);
            return copy;
        }
        return value;
    }

    std::string emailOf(const std::string& who) {
        return who.find('@') != std::string::npos ? who : who + "@example.test";
    }

    // Made of ordinary send and mail steps, so it passes through the same status and pattern
    // checks as a case's own steps. The password is derived from the name, and the $save: patterns
    // keep the verification id, the user id and the personal tenant id for later steps.
    void signup(const std::string& who) {
        std::string email = emailOf(who);
        std::string password = "password-" + who;
        send({{"send", "POST /api/iam/email-verifications"},
              {"body", {{"email", email}, {"purpose", "registration"}}},
              {"status", 201},
              {"expect", {{"verificationId", "$save:" + who + ".verification"}}}});
        mail({{"mail", who}, {"kind", "registration"}, {"save", who + ".code"}});
        send({{"send", "POST /api/iam/users"},
              {"body",
               {{"email", email}, {"verificationId", "${" + who + ".verification}"}, {"code", "${" + who + ".code}"},
                {"password", password}}},
              {"status", 201},
              {"expect", {{"id", "$save:" + who + ".id"}, {"personalTenantId", "$save:" + who + ".personal"}}}});
        send({{"send", "POST /api/iam/sessions"},
              {"body", {{"email", email}, {"method", "password"}, {"password", password}}},
              {"status", 200},
              {"expect", {{"token", "$save:" + who + ".token"}}}});
        vars_[who + ".email"] = email;
    }

    void mail(const json& step) {
        using Kind = tavio::iam::OutgoingMail::Kind;
        std::string kind = step.value("kind", "registration");
        // Any kind other than password or invitation is read as a registration code.
        Kind k = kind == "password" ? Kind::PasswordCode : kind == "invitation" ? Kind::Invitation : Kind::RegistrationCode;
        auto code = server_.outbox().lastCode(emailOf(step["mail"].get<std::string>()), k);
        // A missing mail is fatal, since later steps would use a code that was never saved.
        ASSERT_TRUE(code.has_value()) << "no " << kind << " mail to " << step["mail"];
        vars_[step["save"].get<std::string>()] = *code;
    }

    void send(const json& step) {
        std::string line = substitute(step["send"].get<std::string>());
        auto space = line.find(' ');
        std::string method = line.substr(0, space), path = line.substr(space + 1);
        if (path.starts_with("http://")) path = path.substr(path.find('/', 7));
        std::vector<std::string> headers;
        // "as" reads the token that signup saved under that name.
        if (step.contains("as")) headers.push_back("Authorization: Bearer " + substitute("${" + step["as"].get<std::string>() + ".token}"));
        if (step.contains("token")) headers.push_back("Authorization: Bearer " + substitute(step["token"].get<std::string>()));
        // Body sources are applied in order (body, raw, form, then bodySize), and each replaces
        // the one before, so the last one present is what gets sent.
        std::optional<std::string> body;
        if (step.contains("body")) body = substituteAll(step["body"]).dump();
        if (step.contains("raw")) body = step["raw"].get<std::string>();
        if (step.contains("form")) {
            body = formBody(step["form"]);
            headers.push_back("Content-Type: multipart/form-data; boundary=" + std::string(kBoundary));
        }
        // Lets a case ask for a large body by its length alone: an object whose name value is n
        // 'a' characters.
        if (step.contains("bodySize")) body = json{{"name", std::string(step["bodySize"].get<std::size_t>(), 'a')}}.dump();
        bool customType = false;
        const json extraHeaders = step.value("headers", json::object());
        for (const auto& [name, value] : extraHeaders.items()) {
            headers.push_back(name + ": " + value.get<std::string>());
            customType = customType || name == "Content-Type";
        }
        // A JSON content type is added only when there is a body, no header spelled exactly
        // "Content-Type" was given, and the body is not a form, which has set its own type.
        if (body && !customType && !step.contains("form")) headers.push_back("Content-Type: application/json");

        auto answer = client_.send(method, path, headers, body ? &*body : nullptr);
        // The step's JSON is cut to 160 characters so that failure messages stay short.
        std::string where = line + " (step " + step.dump().substr(0, 160) + ")";
        if (step.contains("status")) {
            EXPECT_EQ(answer.status, step["status"].get<long>()) << where << "\n  answered: " << answer.body;
        }
        const json expectedHeaders = step.value("expectHeaders", json::object());
        // Each expected header is looked up by the name exactly as written in the case, and its
        // value only has to contain the expected text, not equal it.
        for (const auto& [name, expected] : expectedHeaders.items()) {
            auto found = answer.headers.find(name);
            ASSERT_NE(found, answer.headers.end()) << where << ": no header " << name;
            EXPECT_NE(found->second.find(expected.get<std::string>()), std::string::npos)
                << where << ": header " << name << " is " << found->second;
        }
        if (step.contains("expectText")) {
            auto text = substitute(step["expectText"].get<std::string>());
            EXPECT_NE(answer.body.find(text), std::string::npos) << where << ": body lacks " << text << "\n  " << answer.body;
        }
        // Each piece is substituted on its own and only has to appear somewhere in the raw body.
        for (const auto& piece : step.value("bodyContains", json::array())) {
            EXPECT_NE(answer.body.find(substitute(piece.get<std::string>())), std::string::npos)
                << where << ": body lacks " << piece << "\n  answered: " << answer.body.substr(0, 2000);
        }
        if (step.contains("expect")) {
            json actual = json::parse(answer.body, nullptr, false);
            ASSERT_FALSE(actual.is_discarded()) << where << ": body is not JSON: " << answer.body;
            std::string problem;
            // Saved values are substituted into the pattern, but $save: strings are kept as they
            // are, so that matching can store fields of this answer.
            if (!matches(substituteAllButSaves(step["expect"]), actual, "", problem)) {
                ADD_FAILURE() << where << "\n  " << problem << "\n  answered: " << actual.dump();
            }
        }
    }

    static constexpr std::string_view kBoundary = "----tavio-contract-form";

    // The fields may be an object or saved JSON text. "set" then adds or replaces, "drop" removes,
    // and each remaining field becomes one part in the object's key order, with the file part
    // last. Every field value must be a string, because get<std::string> throws on any other type.
    std::string formBody(const json& form) {
        json fields = json::object();
        if (form.contains("fields")) {
            fields = substituteAll(form["fields"]);
            if (fields.is_string()) fields = json::parse(fields.get<std::string>());
        }
        const json replaced = substituteAll(form.value("set", json::object()));
        for (const auto& [name, value] : replaced.items()) fields[name] = value;
        for (const auto& name : form.value("drop", json::array())) fields.erase(name.get<std::string>());
        std::string out;
        auto part = [&](const std::string& headers, const std::string& content) {
            // Each part is the boundary line, its headers, a blank line, then the content followed
            // by CRLF.
            out += "--" + std::string(kBoundary) + "\r\n" + headers + "\r\n\r\n" + content + "\r\n";
        };
        for (const auto& [name, value] : fields.items()) {
            part("Content-Disposition: form-data; name=\"" + name + "\"", value.get<std::string>());
        }
        if (form.contains("file")) {
            json file = substituteAll(form["file"]);
            std::string headers = "Content-Disposition: form-data; name=\"file\"; filename=\"" +
                                  file.value("filename", "file") + "\"";
            if (file.contains("contentType")) headers += "\r\nContent-Type: " + file["contentType"].get<std::string>();
            part(headers, file.value("content", ""));
        }
        // The closing boundary carries the extra "--" that ends the form.
        return out + "--" + std::string(kBoundary) + "--\r\n";
    }

    // Like substituteAll, except that a string starting with "$save:" is left untouched so its
    // name reaches matches.
    json substituteAllButSaves(const json& pattern) {
        if (pattern.is_string()) {
            auto text = pattern.get<std::string>();
            return text.starts_with("$save:") ? pattern : json(substitute(text));
        }
        if (pattern.is_array() || pattern.is_object()) {
            json copy = pattern;
            for (auto& item : copy) item = substituteAllButSaves(item);
            return copy;
        }
        return pattern;
    }

    // Walks the pattern against the answer, and on a mismatch writes the path to it into problem,
    // such as ".items.0.id is missing". $save: stores the value and always matches, and a
    // non-string value is stored as its JSON text. A string starting with '$' that names none of
    // these falls through to a literal comparison.
    bool matches(const json& pattern, const json& actual, const std::string& at, std::string& problem) {
        if (pattern.is_string() && pattern.get<std::string>().starts_with("$")) {
            auto p = pattern.get<std::string>();
            if (p == "$any") return true;
            if (p == "$string") return actual.is_string() || (problem = at + " is not text", false);
            if (p == "$number") return actual.is_number() || (problem = at + " is not a number", false);
            if (p == "$null") return actual.is_null() || (problem = at + " is not null", false);
            if (p == "$nonempty") {
                bool ok = (actual.is_string() || actual.is_array() || actual.is_object()) && !actual.empty();
                return ok || (problem = at + " is empty", false);
            }
            if (p.starts_with("$len:")) {
                auto n = std::stoul(p.substr(5));
                return (actual.is_array() && actual.size() == n) ||
                       (problem = at + " has " + std::to_string(actual.size()) + " items, not " + std::to_string(n), false);
            }
            if (p.starts_with("$save:")) {
                vars_[p.substr(6)] = actual.is_string() ? actual.get<std::string>() : actual.dump();
                return true;
            }
        }
        // Tries the items one at a time and puts back the values saved before each failed try, so
        // only the saves of the item that matched remain.
        if (pattern.is_object() && pattern.contains("$contains")) {
            if (!actual.is_array()) return problem = at + " is not a list", false;
            for (std::size_t i = 0; i < actual.size(); ++i) {
                std::string ignored;
                auto saved = vars_;
                if (matches(pattern["$contains"], actual[i], at + "." + std::to_string(i), ignored)) return true;
                vars_ = saved;
            }
            return problem = at + " has no item like " + pattern["$contains"].dump(), false;
        }
        // Values saved while probing an item are always put back, so $lacks never saves anything.
        if (pattern.is_object() && pattern.contains("$lacks")) {
            if (!actual.is_array()) return problem = at + " is not a list", false;
            for (std::size_t i = 0; i < actual.size(); ++i) {
                std::string ignored;
                auto saved = vars_;
                bool hit = matches(pattern["$lacks"], actual[i], at, ignored);
                vars_ = saved;
                if (hit) return problem = at + "." + std::to_string(i) + " should not be like " + pattern["$lacks"].dump(), false;
            }
            return true;
        }
        if (pattern.is_object()) {
            if (!actual.is_object()) return problem = at + " is not an object", false;
            for (const auto& [key, value] : pattern.items()) {
                // "$absent" is handled here, at the member, because what it checks is the key's
                // absence and not any value.
                if (value == "$absent") {
                    if (actual.contains(key)) return problem = at + "." + key + " should be absent", false;
                    continue;
                }
                if (!actual.contains(key)) return problem = at + "." + key + " is missing", false;
                if (!matches(value, actual[key], at + "." + key, problem)) return false;
            }
            return true;
        }
        if (pattern.is_array()) {
            // Arrays must have the same length and match item by item in order.
            if (!actual.is_array() || actual.size() != pattern.size()) {
                return problem = at + " should have " + std::to_string(pattern.size()) + " items", false;
            }
            for (std::size_t i = 0; i < pattern.size(); ++i) {
                if (!matches(pattern[i], actual[i], at + "." + std::to_string(i), problem)) return false;
            }
            return true;
        }
        return pattern == actual || (problem = at + " is " + actual.dump() + ", expected " + pattern.dump(), false);
    }

    tavio::testing::TestServer& server_;
    tavio::testing::HttpClient client_;
    // Saved values by name, shared by every step of one case.
    std::map<std::string, std::string> vars_;
};

class ContractCase : public ::testing::TestWithParam<CaseRef> {};

// The case file is read again and each case gets its own server, so cases share nothing. When
// "service" is present without uploadCredentialSeconds, 900 is used.
TEST_P(ContractCase, Plays) {
    const auto& ref = GetParam();
    auto doc = readFile(ref.file);
    const auto& c = doc["cases"][ref.index];
    SCOPED_TRACE(c.value("name", ref.testName));
    tavio::testing::TestServerOptions options;
    if (c.contains("service")) options.uploadCredentialSeconds = c["service"].value("uploadCredentialSeconds", 900);
    tavio::testing::TestServer server(options);
    Player player(server);
    std::size_t number = 0;
    for (const auto& step : c.at("steps")) {
        SCOPED_TRACE("step " + std::to_string(++number));
        player.play(step);
        // After a fatal failure the remaining steps are skipped, since they might read values that
        // were never saved.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Each case becomes a test of its own, named by its testName.
INSTANTIATE_TEST_SUITE_P(Contract, ContractCase, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<CaseRef>& info) { return info.param.testName; });

}  // namespace
