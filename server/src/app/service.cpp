#include "app/service.hpp"

#include <set>

#include "ai/conversations.hpp"
#include "ai/material_passages.hpp"
#include "ai/routes.hpp"
#include "ai/runs.hpp"
#include "ai/schema.hpp"
#include "api/api_error.hpp"
#include "api/router.hpp"
#include "api/static_files.hpp"
#include "calculators/routes.hpp"
#include "feedback/feedback.hpp"
#include "feedback/routes.hpp"
#include "files/routes.hpp"
#include "files/store.hpp"
#include "iam/accounts.hpp"
#include "iam/routes.hpp"
#include "iam/schema.hpp"
#include "iam/tenants.hpp"
#include "intake/module.hpp"
#include "intake/schema.hpp"
#include "ledger/routes.hpp"
#include "app/drafting_sources.hpp"
#include "documents/drafting_routes.hpp"
#include "documents/routes.hpp"
#include "documents/schema.hpp"
#include "matters/module.hpp"
#include "matters/schema.hpp"
#include "procedure/module.hpp"
#include "procedure/schema.hpp"
#include "knowledge/library.hpp"
#include "knowledge/routes.hpp"
#include "reference/routes.hpp"
#include "materials/routes.hpp"
#include "materials/store.hpp"
#include "resources/embedded.hpp"
#include "search/routes.hpp"
#include "storage/database.hpp"
#include "storage/folder_lock.hpp"
#include "storage/ids.hpp"
#include "storage/migrations.hpp"

namespace tavio::app {

namespace {
// Every family's tables, in the order their tables depend on each other. Run before any
// service is built; a new family adds its schema here.
const storage::Schema kSchemas[] = {
    api::IdempotencyStore::schema(),
    iam::schema(),
    matters::schema(),
    procedure::schema(),
    documents::schema(),
    ledger::schema(),
    files::schema(),
    materials::schema(),
    ai::schema(),
    intake::schema(),
    feedback::schema(),
};

bool inMemory(const std::filesystem::path& dataDir) { return dataDir == ":memory:"; }

// The data folder holds the store and the installation's key: its owner's alone.
std::filesystem::path ownerOnlyFolder(const std::filesystem::path& dataDir) {
    if (!inMemory(dataDir)) {
        std::filesystem::create_directories(dataDir);
        std::filesystem::permissions(dataDir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    }
    return dataDir;
}

// A second service on the same folder is refused before it opens anything in it.
std::unique_ptr<storage::FolderLock> lockFolder(const std::filesystem::path& dataDir) {
    return inMemory(dataDir) ? nullptr : std::make_unique<storage::FolderLock>(dataDir);
}

std::string databasePath(const std::filesystem::path& dataDir) {
    return inMemory(dataDir) ? ":memory:" : (dataDir / "tavio-server.db").string();
}

std::string codeKey(const std::filesystem::path& dataDir) {
    return inMemory(dataDir) ? std::string() : storage::loadOrCreateKey((dataDir / "secret.key").string());
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (auto& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The host name of a Host header: without its port, IPv6 brackets removed, lower case.
std::string hostName(std::string_view header) {
    if (header.starts_with('[')) {
        auto close = header.find(']');
        return lowerCase(header.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    return lowerCase(header.substr(0, header.find(':')));
}

// Where uploaded files live: the data folder, or for a service that keeps nothing
// (":memory:") a private folder that goes away with it.
struct FilesFolder {
    explicit FilesFolder(const std::filesystem::path& dataDir)
        : scratch(dataDir == ":memory:"),
          path(scratch ? std::filesystem::temp_directory_path() / ("tavio-files-" + storage::newId()) : dataDir / "files") {}
    ~FilesFolder() {
        std::error_code ec;
        if (scratch) std::filesystem::remove_all(path, ec);
    }
    bool scratch;
    std::filesystem::path path;
};

files::StoreOptions storeOptions(const ServiceConfig& config, const FilesFolder& folder) {
    return files::StoreOptions{
        .root = folder.path,
        .key = folder.scratch ? files::SigningKey::ephemeral()
                              : files::SigningKey::loadOrCreate(config.dataDir / "upload-signing.key"),
        .credentialSeconds = config.uploadCredentialSeconds,
    };
}

// The statute index lives beside the store; a service that keeps nothing keeps it in memory.
std::filesystem::path knowledgeFolder(const std::filesystem::path& dataDir) {
    return dataDir == ":memory:" ? std::filesystem::path() : dataDir / "knowledge";
}
}  // namespace

struct Service::Parts {
    // Background workers call into parts destroyed before them: the file readers into the
    // materials, the assistant's runs into the matters.
    ~Parts() {
        runs.stopWorkers();
        files.stopReading();
    }

    explicit Parts(const ServiceConfig& config)
        : dataDir(ownerOnlyFolder(config.dataDir)),
          folderLock(lockFolder(dataDir)),
          db(databasePath(dataDir), kSchemas),
          idempotency(db),
          outbox(config.outbox ? *config.outbox : consoleOutbox),
          accounts(db, outbox, iam::AccountSettings{.passwordCost = config.passwordCost, .signIn = {}, .codeKey = codeKey(dataDir)}),
          tenants(db, outbox),
          referenceData{reference::CaseCauseDictionary::loadEmbedded(), reference::TrackCatalogue::loadEmbedded()},
          filesFolder(config.dataDir),
          files(db, storeOptions(config, filesFolder)),
          materials(db, files, [this](const std::string& tenantId, const materials::Container& container) {
              // Workspaces arrive with their own family; until then only matters hold materials.
              if (container.type != "matter") throw api::ApiError::notFound("工作区不存在");
              matters.directory().require(tenantId, container.id);
          }),
          statutes(knowledge::StatuteLibrary::shared(knowledgeFolder(config.dataDir))),
          conversations(db),
          aiSettings(config.ai.value_or(engine::EngineSettings::fromEnvironment())),
          runs(db, conversations, statutes, engine::makeEngine(aiSettings)),
          explainer(statutes, engine::makeEngine(aiSettings)),
          router(accounts, idempotency),
          assets(config.assetsDir) {
        hostNames = {"127.0.0.1", "localhost", "::1"};
        for (const auto& name : config.hostNames) hostNames.insert(hostName(name));
        // Uploads may be posted to an origin of their own.
        if (auto origin = std::string_view(config.storageOrigin); !origin.empty()) {
            if (auto scheme = origin.find("://"); scheme != std::string_view::npos) origin.remove_prefix(scheme + 3);
            hostNames.insert(hostName(origin.substr(0, origin.find('/'))));
        }
        // What the tenant's search finds until matters and documents arrive: the user's
        // tenants and the members of the current tenant.
        tenantSearch.add({"tenant", "租户", [this](const search::SearchQuery& q) {
                        return tenants.searchTenants(q.call.user(), q.text, q.limit);
                    }});
        tenantSearch.add({"member", "成员", [this](const search::SearchQuery& q) {
                        return tenants.searchMembers(q.call.tenant().tenantId, q.text, q.limit);
                    }});
        router.add(iam::routes(accounts, tenants));
        router.add(reference::routes(referenceData));
        router.add(search::routes(tenantSearch));
        router.add(calculators::routes());
        router.add(files::routes(files, config.storageOrigin));
        router.add(materials::routes(materials));
        router.add(materials::indexRoutes(materials));
        // Parties read from pleadings take the text of the matter's own materials.
        matters.setMaterialText([this](const matters::ContainerRef& container, const std::string& materialId) {
            return materials.containerText(container.tenantId, {container.kind, container.id}, materialId);
        });
        router.add(knowledge::routes(statutes));
        // Conversations of a matter read its materials and may carry its files.
        conversations.setMatterCheck([this](const std::string& tenantId, const std::string& matterId) {
            matters.directory().require(tenantId, matterId);
        });
        runs.setMatterTitles([this](const std::string& tenantId, const std::string& matterId) {
            return matters.directory().live(tenantId, matterId) ? matters.directory().require(tenantId, matterId).title
                                                                : std::string();
        });
        runs.setMaterialSearch(&materialPassages);
        runs.setAttachmentCheck([this](const std::string& tenantId, const std::string& matterId,
                                       const std::vector<std::string>& fileIds) {
            materialPassages.checkAttachments(tenantId, matterId, fileIds);
        });
        router.add(ai::routes(conversations, runs, explainer));
        router.add(feedback::routes(feedbackStore));
        // The assistant's word on a deadline, in the deadline explanation.
        procedure.procedure().setNarrator([this](const std::string& title, const std::vector<std::string>& lines,
                                                 const std::vector<std::pair<std::string, std::string>>& basis) {
            ai::DeadlineStory story{title, lines, {}};
            for (const auto& [law, article] : basis) story.basis.push_back({law, article});
            return explainer.explain(story);
        });
        router.add(documents::routes(documentStore, templateCatalog, documents::draftingHooks(draftingRuns)));
        router.add(documents::draftingRoutes(draftingRuns, documentStore));
    }

    std::filesystem::path dataDir;
    std::unique_ptr<storage::FolderLock> folderLock;
    storage::Database db;
    api::IdempotencyStore idempotency;
    iam::ConsoleOutbox consoleOutbox;
    iam::Outbox& outbox;
    iam::Accounts accounts;
    iam::Tenants tenants;
    reference::ReferenceData referenceData;
    search::Search tenantSearch;
    FilesFolder filesFolder;
    files::FileStore files;
    materials::MaterialStore materials;
    ai::MaterialPassages materialPassages{materials, files};
    std::shared_ptr<knowledge::StatuteLibrary> statutes;
    ai::Conversations conversations;
    engine::EngineSettings aiSettings;
    ai::RunManager runs;
    ai::DeadlineExplainer explainer;
    feedback::FeedbackStore feedbackStore{db};
    api::Router router;
    api::StaticFiles assets;
    matters::Module matters{db, referenceData, tenantSearch, router};
    procedure::Module procedure{db, matters.directory(), referenceData.tracks, router};
    ledger::Module ledger{db, matters.directory(), router};
    intake::Module intake{db, matters.directory(), referenceData, procedure.procedure(), conversations, router};
    documents::TemplateLibrary templateLibrary = documents::TemplateLibrary::loadEmbedded();
    documents::TemplateCatalog templateCatalog{db, templateLibrary};
    documents::DocumentStore documentStore{db, templateCatalog, [this](const std::string& tenantId, const documents::ContainerRef& container) {
        // Documents belong to a matter; workspaces come later and answer as unknown.
        if (container.type != "matter") throw api::ApiError::notFound("工作区不存在");
        matters.directory().require(tenantId, container.id);
    }};
    // With a model configured, the model writes the prose of drafted documents.
    std::unique_ptr<engine::Engine> proseWriter = aiSettings.useModel() ? engine::makeModelEngine(aiSettings) : nullptr;
    documents::DraftingRuns draftingRuns{
        db, documentStore,
        draftingSources({db, matters.directory(), referenceData, procedure.procedure(), materials, statutes, proseWriter.get()})};
    std::set<std::string> hostNames;

    // A browser always names the host it thinks it reached; a page that reached this port by
    // DNS rebinding names its own.
    bool hostAllowed(const api::Request& request) const {
        auto host = request.header("host");
        return host.empty() || hostNames.count(hostName(host)) > 0;
    }
};

namespace {
api::Response hostRefusal() {
    return api::reply(403, api::ApiError(403, "HOST_NOT_ALLOWED", "不接受发往该主机名的请求").body());
}

// An upload sent to a host the service does not answer to: refused before any of it is kept.
class RefusingSink : public api::BodySink {
public:
    std::optional<api::Response> write(std::string_view) override { return hostRefusal(); }
    api::Response finish() override { return hostRefusal(); }
};
}  // namespace

Service::Service(ServiceConfig config) : parts_(std::make_unique<Parts>(config)) {}
Service::~Service() = default;

std::size_t Service::bodyLimit(api::Method method, std::string_view path) const {
    // Only API routes and uploads take bodies; pages and assets take none.
    if (parts_->files.handles(path)) return parts_->files.bodyLimit(path);
    return parts_->router.handles(path) ? parts_->router.bodyLimit(method, path) : 0;
}

std::unique_ptr<api::BodySink> Service::streamBody(const api::Request& head) {
    if (!parts_->hostAllowed(head)) return std::make_unique<RefusingSink>();
    return parts_->files.uploadSink(head);
}

files::FileStore& Service::files() { return parts_->files; }

void Service::drainBackgroundWork() {
    // A file read to the end queues its material's analysis, so the reading drains first.
    parts_->files.drain();
    parts_->materials.drain();
}

api::Response Service::handle(const api::Request& request) {
    if (!parts_->hostAllowed(request)) return hostRefusal();
    if (parts_->router.handles(request.path)) return parts_->router.dispatch(request);
    if (parts_->files.handles(request.path)) return parts_->files.serve(request);
    if (request.path == "/terms" || request.path == "/privacy") {
        if (request.method != api::Method::Get && request.method != api::Method::Head) {
            return api::Response::text(405, "text/plain; charset=utf-8", "不支持该请求方法");
        }
        auto page = resources::embeddedFile("pages" + request.path + ".html");
        return api::Response::text(200, "text/html; charset=utf-8", std::string(page.value_or("")));
    }
    return parts_->assets.serve(request);
}

std::vector<const api::Operation*> Service::servedOperations() const {
    std::vector<const api::Operation*> list;
    for (const auto* route : parts_->router.routes()) list.push_back(route->operation);
    return list;
}

}  // namespace tavio::app
