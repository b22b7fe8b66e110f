// The document model without a server: the built-in template library holds together and
// resolves the right template, section content is checked at the boundary, placeholders
// become warnings, Markdown reads like the court's layout, versions compare section by
// section, and a layout conversion refuses to lose hand-written text silently.

#include <gtest/gtest.h>

#include "documents/conversion.hpp"
#include "documents/drafter.hpp"
#include "documents/sections.hpp"
#include "documents/template_library.hpp"
#include "documents/version_diff.hpp"
#include "api/api_error.hpp"

namespace tavio::documents {
namespace {

// The function-local static loads the embedded library once, and every test in this file shares
// it; C++ makes that first initialisation thread-safe.
const TemplateLibrary& library() {
    static const TemplateLibrary lib = TemplateLibrary::loadEmbedded();
    return lib;
}

TEST(TemplateLibrary, EveryKindOffersATemplateForEachOfItsStances) {
    const auto forms = library().forms();
    // The count pins the embedded library to 23 forms, so adding or removing a form changes this
    // number.
    ASSERT_EQ(forms.size(), 23u);
    for (const auto& f : forms) {
        for (const auto& stance : f["stances"]) {
            // An empty cause asks for the template of the form and stance alone; every stance the
            // form lists must resolve to one.
            auto found = library().resolve(f["form"], stance, "");
            ASSERT_TRUE(found.has_value()) << f["form"] << " " << stance;
            auto whole = library().get((*found)["templateId"]);
            // An empty optional from definitionProblem means the definition is valid, and its
            // skeleton must have at least one section.
            EXPECT_FALSE(TemplateLibrary::definitionProblem(whole["definition"]).has_value()) << (*found)["templateId"];
            EXPECT_FALSE(skeletonSections(whole["definition"]).empty());
        }
    }
}

// The rows give the order of choice: the template for the cause if one exists, then the form's
// general template for the stance, then a template of another stance of the same form.
TEST(TemplateLibrary, ResolvesTheCauseTemplateThenTheGeneralOneThenAnyStance) {
    struct Row {
        const char* form;
        const char* stance;
        const char* cause;
        const char* expected;
    };
    const Row rows[] = {
        {"complaint", "claimant", "MS040116", "sys-complaint-claimant-MS040116"},  // 民间借贷纠纷
        {"complaint", "claimant", "MS040107", "sys-complaint-claimant"},           // 买卖合同纠纷: none of its own
        {"complaint", "claimant", "", "sys-complaint-claimant"},
        {"defense", "claimant", "", "sys-defense-respondent"},                      // the kind has no claimant template
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.form) + " " + row.stance + " " + row.cause);
        auto t = library().resolve(row.form, row.stance, row.cause);
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ((*t)["templateId"], row.expected);
        // resolve returns only a summary without the definition; the definition comes from get, as
        // the test above uses it.
        EXPECT_FALSE(t->contains("definition"));
    }
    // An unknown form gives an empty result, not an exception.
    EXPECT_FALSE(library().resolve("no-such-form", "claimant", "").has_value());
}

TEST(TemplateLibrary, ABrokenTemplateIsKeptOutAndAnswersTemplateInvalid) {
    TemplateLibrary lib;
    // One form document carries two templates; the second uses a section kind outside the known
    // set, so it must be rejected while the first is kept.
    lib.add(R"({"form":"complaint","label":"起诉状","stances":["claimant"],"templates":[
      {"templateId":"good","version":1,"form":"complaint","stance":"claimant","definition":{"sections":[{"key":"a","title":"甲","kind":"prose"}]}},
      {"templateId":"bad","version":1,"form":"complaint","stance":"claimant","definition":{"sections":[{"key":"a","title":"甲","kind":"poem"}]}}]})");
    // list leaves out the invalid template, but get below still finds it, and answers with
    // TEMPLATE_INVALID instead of serving it.
    EXPECT_EQ(lib.list({}).size(), 1u);
    try {
        lib.get("bad");
        FAIL() << "a broken template was served";
    } catch (const api::ApiError& e) {
        EXPECT_EQ(e.code(), "TEMPLATE_INVALID");
    }
    // Only version 1 exists, so asking for version 2 throws, while get without a version returns
    // the stored template.
    EXPECT_THROW(lib.get("good", 2), api::ApiError);
    EXPECT_EQ(lib.get("good")["templateId"], "good");
}

TEST(Sections, ContentIsCheckedAgainstTheSectionKind) {
    struct Row {
        const char* content;
        const char* kind;
        bool ok;
    };
    // A row passes only when its kind matches the section, every member has the right type, no
    // member is unknown, each form field has a key and a string or null value, and the content is
    // an object.
    const Row rows[] = {
        {R"({"kind":"prose","text":"事实"})", "prose", true},
        {R"({"kind":"list","items":["一","二"]})", "list", true},
        {R"({"kind":"table","columns":["a","b"],"rows":[["1","2"]]})", "table", true},
        {R"({"kind":"form-fields","fields":[{"key":"court","value":null}],"groups":[{"key":"p","entries":[{"variant":"natural-person","fields":[{"key":"name","value":"张三"}]}]}]})", "form-fields", true},
        {R"({"kind":"prose","text":"x"})", "list", false},           // wrong kind for the section
        {R"({"kind":"prose","text":3})", "prose", false},
        {R"({"kind":"prose","text":"x","extra":1})", "prose", false},  // unknown member
        {R"({"kind":"list","items":["a",1]})", "list", false},
        {R"({"kind":"table","columns":["a"],"rows":[[1]]})", "table", false},
        {R"({"kind":"form-fields","fields":[{"key":"a","value":{"x":1}}]})", "form-fields", false},
        {R"({"kind":"form-fields","fields":[{"value":"x"}]})", "form-fields", false},
        {R"({"text":"x"})", "prose", false},
        {R"("x")", "prose", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.content);
        auto problem = contentProblem(nlohmann::json::parse(row.content), row.kind);
        // contentProblem returns a message on failure; the message is printed so a failing row
        // shows why.
        EXPECT_EQ(!problem.has_value(), row.ok) << problem.value_or("");
    }
}

TEST(Sections, PlaceholdersBecomeOneWarningEach) {
    // The first two placeholders share a label, one written with a full-width colon and one with
    // an ASCII colon; they count as one.
    nlohmann::json section = {{"key", "facts"}, {"title", "事实与理由"},
                              {"content", {{"kind", "prose"}, {"text", "原告住【待补：原告住所】，又【待补:原告住所】，借款【待补：借款日期】。"}}}};
    validateSection(section);
    // Two issues, not three: the repeated label is reported once, and its message uses the
    // full-width form.
    ASSERT_EQ(section["validationIssues"].size(), 2u);
    EXPECT_EQ(section["validationIssues"][0]["code"], "PLACEHOLDER_PRESENT");
    EXPECT_EQ(section["validationIssues"][0]["message"], "【待补：原告住所】");
    EXPECT_EQ(section["validationIssues"][1]["message"], "【待补：借款日期】");
    // Placeholders are warnings only, so the section still counts as passed.
    EXPECT_EQ(section["validation"], "passed");
}

TEST(Sections, MarkdownReadsLikeTheCourtLayout) {
    auto definition = library().get("sys-complaint-claimant")["definition"];
    auto sections = skeletonSections(definition);
    for (auto& s : sections) {
        const auto key = s["key"].get<std::string>();
        if (key == "plaintiff") {
            // The phone is null, and the party line checked below leaves it out.
            s["content"]["groups"][0]["entries"][0]["fields"] = {
                {{"key", "name"}, {"value", "张三"}}, {{"key", "gender"}, {"value", "男"}},
                {{"key", "birthDate"}, {"value", "1980-01-02"}}, {{"key", "domicile"}, {"value", "北京市朝阳区某路1号"}},
                {{"key", "phone"}, {"value", nullptr}}};
        }
        // The [L1] citation marker is dropped from the Markdown, and the blank item is skipped, so
        // the remaining items are numbered 1 and 2.
        if (key == "claims") s["content"]["items"] = {"判令被告偿还借款本金100000元[L1]", "  ", "本案诉讼费用由被告承担"};
        // The all-empty second row must not appear as a table row.
        if (key == "evidence") s["content"]["rows"] = {{"1", "借条", "原告提供", "借贷合意"}, {"", "", "", ""}};
        if (key == "court") s["content"]["fields"][0]["value"] = "北京市朝阳区人民法院";
    }
    const auto md = documentMarkdown("民事起诉状", sections, definition);
    EXPECT_NE(md.find("原告：张三，男，1980年1月2日出生，住所地：北京市朝阳区某路1号。"), std::string::npos) << md;
    EXPECT_NE(md.find("## 诉讼请求\n\n1. 判令被告偿还借款本金100000元\n2. 本案诉讼费用由被告承担"), std::string::npos) << md;
    EXPECT_NE(md.find("| 1 | 借条 | 原告提供 | 借贷合意 |"), std::string::npos) << md;
    EXPECT_EQ(md.find("|  |  |"), std::string::npos) << "empty rows are left out";
    // The court's name comes from the court section and follows the closing words.
    EXPECT_NE(md.find("此致\n\n北京市朝阳区人民法院"), std::string::npos) << md;
    // The defendant section stays a skeleton, and an unfilled section yields no text at all.
    EXPECT_EQ(md.find("被告："), std::string::npos) << "unfilled sections are left out";
}

TEST(VersionDiff, LinesAndSections) {
    using Ops = std::vector<std::pair<std::string, std::string>>;
    auto ops = [](const std::vector<LineOp>& list) {
        Ops out;
        for (const auto& op : list) out.emplace_back(op.op, op.text);
        return out;
    };
    // A changed line appears as a delete followed by an insert, with the unchanged lines kept
    // around it.
    EXPECT_EQ(ops(diffLines({"a", "b", "c"}, {"a", "x", "c"})), (Ops{{"equal", "a"}, {"delete", "b"}, {"insert", "x"}, {"equal", "c"}}));
    // For a swap, one common line is kept as equal, and the other moves as a delete before it and
    // an insert after it.
    EXPECT_EQ(ops(diffLines({"a", "b"}, {"b", "a"})), (Ops{{"delete", "a"}, {"equal", "b"}, {"insert", "a"}}));
    // With the third argument 3, even equal inputs come out as a whole delete followed by a whole
    // insert.
    EXPECT_EQ(ops(diffLines({"a", "b"}, {"a", "b"}, 3)), (Ops{{"delete", "a"}, {"delete", "b"}, {"insert", "a"}, {"insert", "b"}}));

    auto prose = [](const char* key, const char* text) {
        return nlohmann::json{{"key", key}, {"title", key}, {"content", {{"kind", "prose"}, {"text", text}}}};
    };
    auto table = [](const char* cell) {
        return nlohmann::json{{"key", "evidence"}, {"title", "证据"}, {"content", {{"kind", "table"}, {"columns", {"a"}}, {"rows", {{cell}}}}}};
    };
    // The sections cover each case: facts changes by one line, old is removed, new is added, the
    // table changes a cell and same is identical.
    auto from = nlohmann::json::array({prose("facts", "甲\n乙"), prose("old", "旧"), table("1"), prose("same", "同")});
    auto to = nlohmann::json::array({prose("facts", "甲\n丙"), prose("new", "新"), table("2"), prose("same", "同")});
    auto diff = versionDiff(from, to)["sections"];
    // Five entries: the four sections of the new version in their order, and then the removed
    // section at the end.
    ASSERT_EQ(diff.size(), 5u);
    EXPECT_EQ(diff[0]["status"], "changed");
    // Prose is split on newlines into three paragraphs: one equal line, one deleted line and one
    // inserted line.
    EXPECT_EQ(diff[0]["paragraphs"].size(), 3u);
    EXPECT_EQ(diff[1]["status"], "added");
    EXPECT_EQ(diff[2]["status"], "changed");
    EXPECT_FALSE(diff[2].contains("paragraphs")) << "tables are not compared word by word";
    EXPECT_EQ(diff[3]["status"], "same");
    EXPECT_EQ(diff[4]["key"], "old");
    EXPECT_EQ(diff[4]["status"], "removed");
}

TEST(Conversion, ElementsBecomeNarrativeLinesAndHandWrittenNarrativeIsALoss) {
    auto elements = library().get("sys-complaint-claimant-MS040116")["definition"];
    auto narrative = library().get("sys-complaint-claimant")["definition"];

    auto sections = skeletonSections(elements);
    for (auto& s : sections) {
        // The first element field gets a value and is marked as AI text.
        if (s["key"] == "claimElements") {
            s["content"]["fields"][0]["value"] = "100000元";
            s["generatedBy"] = "ai";
        }
    }
    auto toNarrative = convertSections(sections, elements, narrative);
    EXPECT_TRUE(toNarrative.lostTitles.empty());
    bool sawClaims = false;
    for (const auto& s : toNarrative.sections) {
        if (s["key"] != "claims") continue;
        sawClaims = true;
        // The element value becomes a single claims item with a label in the narrative layout, and
        // nothing is reported as lost.
        EXPECT_EQ(s["content"]["items"], nlohmann::json::array({"本金：100000元"}));
    }
    EXPECT_TRUE(sawClaims);

    auto handWritten = skeletonSections(narrative);
    for (auto& s : handWritten) {
        if (s["key"] == "facts") s["content"]["text"] = "律师亲手写的事实";
    }
    auto toElements = convertSections(handWritten, narrative, elements);
    // Hand-written facts have no place in the elements layout, so the loss is reported by the
    // section's title.
    EXPECT_EQ(toElements.lostTitles, std::vector<std::string>{"事实与理由"});

    for (auto& s : handWritten) {
        if (s["key"] == "facts") s["generatedBy"] = "ai";  // the AI's text can be drafted again
    }
    EXPECT_TRUE(convertSections(handWritten, narrative, elements).lostTitles.empty());
}

}  // namespace
}  // namespace tavio::documents

namespace tavio::documents {
namespace {

DraftingContext loanCase() {
    DraftingContext c;
    c.caseName = "张三诉李四民间借贷纠纷";
    c.court = "北京市朝阳区人民法院";
    c.causeName = "民间借贷纠纷";
    c.description = "2023年1月5日，被告向原告借款10万元，约定一年后归还，到期未还。";
    // The amount is in fen: 10,000,000 fen is 100,000 yuan, as in the claim checked below.
    c.amountFen = 10'000'000;
    c.parties = {{"张三", "plaintiff", "ours", "natural", "北京市朝阳区某路1号", "13800000000", {{"gender", "男"}}},
                 {"李四", "defendant", "opposing", "natural", "", "", nlohmann::json::object()}};
    c.materials = {{"m1", "借条", "证据", "证明借贷关系成立"}};
    c.lawyerName = "王律师";
    c.lawyerFirm = "某某律师事务所";
    c.today = "2026-12-15";
    return c;
}

// Both arguments are ignored; each lookup returns the same single quote with id L1.
std::vector<StatuteQuote> oneArticle(const std::string&, int) {
    return {{"L1", "中华人民共和国民法典", "第六百七十五条", "借款人应当按照约定的期限返还借款。"}};
}

// The lookup throws when a key is missing, so the failure names the section instead of reading an
// empty JSON value.
const nlohmann::json& sectionOf(const std::vector<DraftedSection>& drafted, const std::string& key) {
    for (const auto& d : drafted) {
        if (d.section["key"] == key) return d.section;
    }
    throw std::runtime_error("no section " + key);
}

TEST(Drafter, FillsAComplaintFromTheCaseAndMarksWhatItDoesNotKnow) {
    auto t = library().get("sys-complaint-claimant");
    // The sixth member is left empty here, so the whole document is drafted; the second test below
    // sets it to a single section key.
    DraftInput input{"complaint", "claimant", "民事起诉状", t["definition"], skeletonSections(t["definition"]), std::nullopt, std::nullopt};
    auto drafted = draftDocument(input, loanCase(), oneArticle);

    const auto& plaintiff = sectionOf(drafted, "plaintiff")["content"]["groups"][0]["entries"];
    ASSERT_EQ(plaintiff.size(), 1u);
    EXPECT_EQ(plaintiff[0]["fields"][0]["value"], "张三");
    const auto& defendant = sectionOf(drafted, "defendant");
    EXPECT_EQ(defendant["content"]["groups"][0]["entries"][0]["fields"][0]["value"], "李四");
    // The defendant's address is unknown: a placeholder, flagged.
    ASSERT_FALSE(defendant["validationIssues"].empty());
    // The placeholder names the missing item after the party, so the warning says whose address is
    // missing.
    EXPECT_EQ(defendant["validationIssues"][0]["message"], "【待补：李四住所地】");

    const auto& claims = sectionOf(drafted, "claims")["content"]["items"];
    // The amount is written as in yuanText, and the parties are placed by their roles in the case.
    EXPECT_EQ(claims[0], "判令李四向张三支付人民币100,000元；");
    EXPECT_EQ(claims.back(), "本案诉讼费用由李四承担。");

    const auto& facts = sectionOf(drafted, "facts");
    const auto text = facts["content"]["text"].get<std::string>();
    // The quoted article goes into the facts with its L1 marker, and that id is recorded as the
    // section's source below.
    EXPECT_NE(text.find("《中华人民共和国民法典》第六百七十五条规定：“借款人应当按照约定的期限返还借款。”[L1]"), std::string::npos) << text;
    EXPECT_NE(text.find("《借条》"), std::string::npos);
    EXPECT_EQ(facts["sourceIds"], nlohmann::json::array({"L1"}));
    EXPECT_EQ(facts["generatedBy"], "ai");
    EXPECT_EQ(sectionOf(drafted, "court")["content"]["fields"][0]["value"], "北京市朝阳区人民法院");
    EXPECT_EQ(sectionOf(drafted, "evidence")["content"]["rows"][0][1], "借条");
}

TEST(Drafter, KeepsLockedSectionsAndRedraftsOnlyTheAskedOne) {
    auto t = library().get("sys-complaint-claimant");
    auto sections = skeletonSections(t["definition"]);
    for (auto& s : sections) {
        if (s["key"] == "facts") {
            s["content"]["text"] = "律师写的事实";
            s["locked"] = true;
        }
    }
    DraftInput whole{"complaint", "claimant", "民事起诉状", t["definition"], sections, std::nullopt, std::nullopt};
    auto drafted = draftDocument(whole, loanCase(), oneArticle);
    // The locked facts keep the lawyer's text even when the whole document is drafted.
    EXPECT_EQ(sectionOf(drafted, "facts")["content"]["text"], "律师写的事实");

    DraftInput one{"complaint", "claimant", "民事起诉状", t["definition"], sections, std::string("claims"), std::nullopt};
    auto only = draftDocument(one, loanCase(), oneArticle);
    EXPECT_FALSE(sectionOf(only, "claims")["content"]["items"].empty());
    // A section outside the one asked for keeps its skeleton state, in which generatedBy is still
    // null.
    EXPECT_TRUE(sectionOf(only, "defendant")["generatedBy"].is_null()) << "other sections stay untouched";
}

TEST(Drafter, WithoutCaseDataEverythingIsAPlaceholderNotAnInvention) {
    auto t = library().get("sys-complaint-claimant");
    DraftInput input{"complaint", "claimant", "民事起诉状", t["definition"], skeletonSections(t["definition"]), std::nullopt, std::nullopt};
    DraftingContext empty;
    empty.today = "2026-12-15";
    // The context is empty apart from the date, and the statute lookup is a default-constructed
    // function.
    auto drafted = draftDocument(input, empty, {});
    // Each unknown fact is written as a labelled placeholder rather than as invented text.
    EXPECT_EQ(sectionOf(drafted, "facts")["content"]["text"], "【待补：案件事实经过】\n为维护【待补：我方当事人】的合法权益，特向贵院提起诉讼，请求依法支持【待补：我方当事人】的诉讼请求。");
    EXPECT_EQ(sectionOf(drafted, "court")["content"]["fields"][0]["value"], "【待补：受理法院】");
}

TEST(Drafter, MoneyTextFromFen) {
    // Fen are divided by 100, with thousands separators and two decimals only when a fraction
    // exists: 123,450 fen becomes 1,234.50, and 5 fen becomes 0.05.
    EXPECT_EQ(yuanText(10'000'000), "人民币100,000元");
    EXPECT_EQ(yuanText(123'450), "人民币1,234.50元");
    EXPECT_EQ(yuanText(5), "人民币0.05元");
}

}  // namespace
}  // namespace tavio::documents
