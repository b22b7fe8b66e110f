#pragma once
// The service's own object store. A client asks for an upload credential (a signed policy
// for one key), posts the file as a multipart form to /storage/uploads, and confirms it;
// the file is streamed to disk under the data folder (never whole in memory), written
// atomically with its SHA-256, and its text is read by the background workers. Downloads
// are signed, expiring links to /storage/objects/... served by the same store.
//
// Files belong to a tenant; every lookup takes the tenant and the id together, so another
// tenant's file answers 404 like one that does not exist.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extraction/workers.hpp"
#include "files/signing.hpp"
#include "api/message.hpp"
#include "storage/database.hpp"
#include "storage/migrations.hpp"

namespace tavio::files {

// What other services read of a file (materials, intake drafts).
struct FileInfo {
    std::string id;
    std::string tenantId;
    std::string filename;
    std::string contentType;
    std::int64_t size = 0;
    std::string status;     // pending, uploaded, confirmed
    std::string ocrStatus;  // pending, processing, completed, failed
    std::optional<std::string> ocrError;
    std::optional<std::string> text;
    std::string createdAt;
};

struct StoreOptions {
    std::filesystem::path root;  // where objects live; created when missing
    SigningKey key;
    int workers = 1;             // threads that read text
    std::int64_t credentialSeconds = 15 * 60;
    std::int64_t downloadSeconds = 15 * 60;
};

inline constexpr std::string_view kUploadPath = "/storage/uploads";
inline constexpr std::string_view kObjectsPrefix = "/storage/objects/";

class FileStore {
public:
    FileStore(storage::Database& db, StoreOptions options);
    ~FileStore();
    FileStore(const FileStore&) = delete;
    FileStore& operator=(const FileStore&) = delete;

    // main.files.* — `origin` is where the store is reached ("http://127.0.0.1:8787").
    nlohmann::json issueCredential(const std::string& tenantId, const std::string& userId, const std::string& filename,
                                   const std::string& contentType, std::int64_t size, const std::string& origin);
    nlohmann::json confirm(const std::string& tenantId, const std::string& fileId);
    nlohmann::json record(const std::string& tenantId, const std::string& fileId);
    nlohmann::json requestText(const std::string& tenantId, const std::string& fileId);
    nlohmann::json downloadUrl(const std::string& tenantId, const std::string& fileId, const std::string& origin);

    std::optional<FileInfo> find(const std::string& tenantId, const std::string& fileId);
    // Called on a worker thread when a file's text was read (or failed to be).
    void onTextRead(std::function<void(const FileInfo&)> listener);
    // Waits until no text is being read (tests, benchmarks).
    void drain() { workers_.drain(); }
    // Stops the readers; the service calls it before the listeners of onTextRead go away.
    void stopReading() { workers_.stop(); }

    // The store's own endpoints outside /api.
    bool handles(std::string_view path) const;
    std::unique_ptr<api::BodySink> uploadSink(const api::Request& head);
    api::Response serve(const api::Request& request);
    std::size_t bodyLimit(std::string_view path) const;

    // Used by the upload receiver.
    const SigningKey& key() const { return options_.key; }
    std::filesystem::path incomingDir() const { return options_.root / "incoming"; }
    // Moves a received file into place and records it; false when the file may no longer
    // be uploaded (confirmed meanwhile or gone).
    bool received(const std::string& tenantId, const std::string& fileId, const std::filesystem::path& temp,
                  std::int64_t size, const std::string& sha256);

private:
    std::filesystem::path objectPath(const std::string& tenantId, const std::string& fileId) const;
    void queueText(const std::string& tenantId, const std::string& fileId);
    void readText(const std::string& tenantId, const std::string& fileId);
    nlohmann::json toJson(const FileInfo& file) const;

    storage::Database& db_;
    StoreOptions options_;
    std::mutex listenersMutex_;
    std::vector<std::function<void(const FileInfo&)>> listeners_;
    extraction::Workers workers_;
};

// A failure of the storage endpoints, in the XML shape of S3-compatible stores (the client
// shows the <Message>).
api::Response storageError(int status, std::string_view code, std::string_view message);

// The download name header: an ASCII fallback and the exact UTF-8 name (RFC 5987/6266).
std::string contentDisposition(std::string_view filename);

// The files table: one row per upload, from credential to confirmed file with its text.
storage::Schema schema();

}  // namespace tavio::files
