#include "files/store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "extraction/extractor.hpp"
#include "files/formats.hpp"
#include "files/policy.hpp"
#include "api/api_error.hpp"
#include "api/url.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"
#include "storage/migrations.hpp"

namespace tavio::files {

using api::ApiError;
using nlohmann::json;

namespace {
// Migration 1 creates the table; the CHECK constraints limit status and ocr_status to the values
// this file writes.
constexpr std::array kMigrations = {
    storage::Migration{1, R"sql(
CREATE TABLE files (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL,
  filename TEXT NOT NULL,
  content_type TEXT NOT NULL,
  declared_size INTEGER NOT NULL,
  size INTEGER,
  sha256 TEXT,
  status TEXT NOT NULL CHECK (status IN ('pending', 'uploaded', 'confirmed')),
  ocr_status TEXT NOT NULL DEFAULT 'pending' CHECK (ocr_status IN ('pending', 'processing', 'completed', 'failed')),
  ocr_error TEXT,
  extracted_text TEXT,
  created_by TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX files_tenant ON files(tenant_id, created_at);
)sql"},
};

// Until received stores the real size, the declared size stands in for it.
constexpr const char* kSelect =
    "SELECT id, tenant_id, filename, content_type, COALESCE(size, declared_size), status, ocr_status, ocr_error,"
    " extracted_text, created_at FROM files WHERE tenant_id = ? AND id = ?";

// The column positions must match the select list of kSelect.
FileInfo readInfo(storage::Query& q) {
    return {q.text(0), q.text(1), q.text(2), q.text(3), q.integer(4), q.text(5), q.text(6), q.optionalText(7),
            q.optionalText(8), q.text(9)};
}

// Ids become path segments: only the characters our own ids are made of.
bool plainId(std::string_view id) {
    // Only lower-case hex digits and '-', at most 64 of them, are allowed: no '.' or '/' can
    // appear, so an id cannot leave its directory.
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-';
        if (!ok) return false;
    }
    return true;
}

ApiError fileNotFound() { return ApiError::notFound("文件不存在"); }
}  // namespace

// code and message go into the XML as given; every caller in this file passes fixed text.
api::Response storageError(int status, std::string_view code, std::string_view message) {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>" + std::string(code) +
                       "</Code><Message>" + std::string(message) + "</Message></Error>";
    return api::Response::text(status, "application/xml; charset=utf-8", std::move(body));
}

// Gives both an ASCII fallback and an RFC 5987 form: `a"b.pdf` becomes filename="a_b.pdf" and
// filename*=UTF-8''a%22b.pdf. Each byte yields one character, so "download" is used only for an
// empty name.
std::string contentDisposition(std::string_view filename) {
    std::string ascii, encoded;
    for (unsigned char c : filename) {
        bool plain = c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '/' && c != ';' && c != '%';
        ascii += plain ? static_cast<char>(c) : '_';
        bool attrChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
        if (attrChar) {
            encoded += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += hex;
        }
    }
    if (ascii.empty()) ascii = "download";
    return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + encoded;
}

FileStore::FileStore(storage::Database& db, StoreOptions options)
    : db_(db), options_(std::move(options)), workers_(options_.workers) {
    std::filesystem::create_directories(options_.root / "objects");
    std::filesystem::create_directories(incomingDir());
    // Permissions on the root are replaced with owner-only access.
    std::filesystem::permissions(options_.root, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    // Pieces of uploads that never completed (the service stopped mid-way) are dropped.
    for (const auto& entry : std::filesystem::directory_iterator(incomingDir())) {
        std::error_code ec;
        std::filesystem::remove(entry.path(), ec);
    }
    // Text that was being read when the service stopped is read again.
    std::vector<std::pair<std::string, std::string>> unfinished;
    {
        // The ids are collected under the lock and queued only after it is released, since
        // readText takes the same lock.
        auto db = db_.lock();
        auto q = db.query(
            "SELECT tenant_id, id FROM files WHERE status = 'confirmed' AND ocr_status IN ('pending', 'processing')");
        while (q.next()) unfinished.emplace_back(q.text(0), q.text(1));
    }
    for (const auto& [tenant, id] : unfinished) queueText(tenant, id);
}

// The workers are stopped first, because queued jobs use this object and its members.
FileStore::~FileStore() { workers_.stop(); }

std::filesystem::path FileStore::objectPath(const std::string& tenantId, const std::string& fileId) const {
    return options_.root / "objects" / tenantId / fileId;
}

json FileStore::toJson(const FileInfo& f) const {
    return {{"id", f.id},
            {"filename", f.filename},
            {"contentType", f.contentType},
            {"size", f.size},
            {"status", f.status},
            {"ocrStatus", f.ocrStatus},
            {"ocrError", f.ocrError ? json(*f.ocrError) : json(nullptr)},
            {"extractedText", f.text ? json(*f.text) : json(nullptr)},
            {"extraction", extraction::methodName(extraction::methodFor(f.contentType))},
            {"createdAt", f.createdAt}};
}

std::optional<FileInfo> FileStore::find(const std::string& tenantId, const std::string& fileId) {
    auto db = db_.lock();
    auto q = db.query(kSelect);
    q.with(tenantId, fileId);
    if (!q.next()) return std::nullopt;
    return readInfo(q);
}

// The pending row is inserted before the credential is returned, so a later received() can find
// it. The id and key are fixed here and repeated in the signed policy.
json FileStore::issueCredential(const std::string& tenantId, const std::string& userId, const std::string& filename,
                                const std::string& contentType, std::int64_t size, const std::string& origin) {
    UploadPolicy policy;
    policy.tenantId = tenantId;
    policy.fileId = storage::newId();
    policy.key = tenantId + "/" + policy.fileId;
    policy.contentType = contentType;
    policy.maxSize = size;
    policy.expiresAt = storage::nowSeconds() + options_.credentialSeconds;
    std::string now = storage::isoNow();
    {
        auto db = db_.lock();
        db.query(
               "INSERT INTO files (id, tenant_id, filename, content_type, declared_size, status, created_by,"
               " created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'pending', ?, ?, ?)")
            .with(policy.fileId, tenantId, filename, contentType, size, userId, now, now)
            .run();
    }
    return {{"upload", {{"host", origin + std::string(kUploadPath)}, {"fields", formFields(policy, options_.key)}}},
            {"file", {{"id", policy.fileId}, {"filename", filename}, {"contentType", contentType}, {"size", size}}},
            {"expiresAt", isoSeconds(policy.expiresAt)}};
}

bool FileStore::received(const std::string& tenantId, const std::string& fileId, const std::filesystem::path& temp,
                         std::int64_t size, const std::string& sha256) {
    // Both ids are checked before either is used in a path.
    if (!plainId(tenantId) || !plainId(fileId)) return false;
    auto db = db_.lock();
    {
        auto q = db.query("SELECT status FROM files WHERE tenant_id = ? AND id = ?");
        q.with(tenantId, fileId);
        // A confirmed file cannot be replaced; a pending or uploaded one is overwritten by a new
        // upload.
        if (!q.next() || q.text(0) == "confirmed") return false;
    }
    auto target = objectPath(tenantId, fileId);
    std::filesystem::create_directories(target.parent_path());
    // rename() replaces atomically: a reader sees the old file or the new one, never half.
    std::filesystem::rename(temp, target);
    // Syncing the directory makes the rename itself durable; if the directory cannot be opened,
    // this step is skipped.
    if (int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    // The database lock is held from the status check through this update, so these steps do not
    // interleave with other users of the database.
    db.query("UPDATE files SET status = 'uploaded', size = ?, sha256 = ?, updated_at = ? WHERE tenant_id = ? AND id = ?")
        .with(size, sha256, storage::isoNow(), tenantId, fileId)
        .run();
    return true;
}

json FileStore::confirm(const std::string& tenantId, const std::string& fileId) {
    auto file = find(tenantId, fileId);
    if (!file) throw fileNotFound();
    // A file is still pending when no upload has arrived for it.
    if (file->status == "pending") {
        throw ApiError::conflict("UPLOAD_NOT_RECEIVED", "文件还没有上传完成，请重新上传后再确认");
    }
    // Confirming a file that is already confirmed returns its record without queueing another
    // reading.
    if (file->status == "uploaded") {
        {
            auto db = db_.lock();
            db.query("UPDATE files SET status = 'confirmed', ocr_status = 'pending', updated_at = ?"
                      " WHERE tenant_id = ? AND id = ? AND status = 'uploaded'")
                .with(storage::isoNow(), tenantId, fileId)
                .run();
        }
        queueText(tenantId, fileId);
        // Read again so the answer shows the new status.
        file = find(tenantId, fileId);
    }
    return toJson(*file);
}

json FileStore::record(const std::string& tenantId, const std::string& fileId) {
    auto file = find(tenantId, fileId);
    if (!file) throw fileNotFound();
    return toJson(*file);
}

json FileStore::requestText(const std::string& tenantId, const std::string& fileId) {
    auto file = find(tenantId, fileId);
    if (!file) throw fileNotFound();
    if (file->status != "confirmed") {
        throw ApiError::conflict("UPLOAD_NOT_CONFIRMED", "文件还没有确认上传，暂不能识别");
    }
    // A failed reading is tried again; one that is queued, running or done is left alone.
    if (file->ocrStatus == "failed") {
        {
            auto db = db_.lock();
            db.query("UPDATE files SET ocr_status = 'pending', ocr_error = NULL, updated_at = ?"
                      " WHERE tenant_id = ? AND id = ?")
                .with(storage::isoNow(), tenantId, fileId)
                .run();
        }
        queueText(tenantId, fileId);
        file = find(tenantId, fileId);
    }
    return toJson(*file);
}

void FileStore::onTextRead(std::function<void(const FileInfo&)> listener) {
    std::lock_guard guard(listenersMutex_);
    listeners_.push_back(std::move(listener));
}

void FileStore::queueText(const std::string& tenantId, const std::string& fileId) {
    // The ids are captured by value, and this by pointer, which the destructor's stop() relies on.
    workers_.post([this, tenantId, fileId] { readText(tenantId, fileId); });
}

void FileStore::readText(const std::string& tenantId, const std::string& fileId) {
    auto file = find(tenantId, fileId);
    // Duplicate or restart-queued jobs end here once a reading is complete, and also for a file
    // that is gone or unconfirmed.
    if (!file || file->status != "confirmed" || file->ocrStatus == "completed") return;
    {
        auto db = db_.lock();
        db.query("UPDATE files SET ocr_status = 'processing', updated_at = ? WHERE tenant_id = ? AND id = ?")
            .with(storage::isoNow(), tenantId, fileId)
            .run();
    }
    // Extraction runs without the database lock, so other requests keep going while a file is
    // read.
    auto result = extraction::extractFile(objectPath(tenantId, fileId), file->contentType);
    {
        auto db = db_.lock();
        // On success the error is cleared; on failure the error is stored and the text cleared.
        db.query("UPDATE files SET ocr_status = ?, ocr_error = ?, extracted_text = ?, updated_at = ?"
                  " WHERE tenant_id = ? AND id = ?")
            .with(result.ok ? "completed" : "failed",
                  result.ok ? std::optional<std::string>() : std::optional<std::string>(result.error),
                  result.ok ? std::optional<std::string>(result.text) : std::optional<std::string>(),
                  storage::isoNow(), tenantId, fileId)
            .run();
    }
    auto done = find(tenantId, fileId);
    if (!done) return;
    std::vector<std::function<void(const FileInfo&)>> listeners;
    {
        std::lock_guard guard(listenersMutex_);
        // The list is copied under the mutex and the listeners run outside it, so a listener may
        // register another without blocking.
        listeners = listeners_;
    }
    for (const auto& listener : listeners) listener(*done);
}

json FileStore::downloadUrl(const std::string& tenantId, const std::string& fileId, const std::string& origin) {
    auto file = find(tenantId, fileId);
    if (!file) throw fileNotFound();
    if (file->status != "confirmed") throw ApiError::conflict("UPLOAD_NOT_CONFIRMED", "文件还没有确认上传，暂不能下载");
    std::int64_t expires = storage::nowSeconds() + options_.downloadSeconds;
    std::string path = std::string(kObjectsPrefix) + tenantId + "/" + fileId;
    // The signed string "GET\n<path>\n<expires>" is the same one serve rebuilds and verifies.
    std::string signature = options_.key.sign("GET\n" + path + "\n" + std::to_string(expires));
    return {{"url", origin + path + "?expires=" + std::to_string(expires) + "&signature=" + signature},
            {"expiresAt", isoSeconds(expires)}};
}

bool FileStore::handles(std::string_view path) const {
    return path == kUploadPath || path.starts_with(kObjectsPrefix);
}

std::size_t FileStore::bodyLimit(std::string_view path) const {
    // The file plus the form fields around it.
    return path == kUploadPath ? static_cast<std::size_t>(kMaxUploadBytes) + 64 * 1024 : 0;
}

api::Response FileStore::serve(const api::Request& request) {
    if (request.path == kUploadPath) {
        // Uploads arrive through uploadSink(); a POST without a body ends here.
        if (request.method != api::Method::Post) return storageError(405, "MethodNotAllowed", "不支持该请求方法");
        return storageError(400, "MalformedPOSTRequest", "上传内容不是有效的表单");
    }
    if (request.method != api::Method::Get && request.method != api::Method::Head) {
        return storageError(405, "MethodNotAllowed", "不支持该请求方法");
    }
    auto rest = std::string_view(request.path).substr(kObjectsPrefix.size());
    auto slash = rest.find('/');
    std::string tenantId(rest.substr(0, slash));
    std::string fileId(slash == std::string_view::npos ? "" : rest.substr(slash + 1));
    std::string expiresText, signature;
    for (const auto& [name, value] : api::parseQuery(request.query)) {
        if (name == "expires") expiresText = value;
        else if (name == "signature") signature = value;
    }
    std::int64_t expires = 0;
    // A non-digit, or a value that reaches 2^40, makes expires negative, and it stays at or below
    // -1 after that (-1·10 + 9 = -1). An empty value gives 0, and both cases are refused below.
    for (char c : expiresText) expires = c >= '0' && c <= '9' && expires < (1ll << 40) ? expires * 10 + (c - '0') : -1;
    std::string path = std::string(kObjectsPrefix) + tenantId + "/" + fileId;
    if (!plainId(tenantId) || !plainId(fileId) || expires <= 0 ||
        !options_.key.verify("GET\n" + path + "\n" + expiresText, signature)) {
        return storageError(403, "SignatureDoesNotMatch", "下载链接无效");
    }
    // Expiry is checked only after the signature, so a forged link is always reported as a
    // signature mismatch.
    if (expires < storage::nowSeconds()) return storageError(403, "AccessDenied", "下载链接已过期，请重新获取");
    auto file = find(tenantId, fileId);
    // A file that exists but is not confirmed is answered like a missing one.
    if (!file || file->status != "confirmed") return storageError(404, "NoSuchKey", "文件不存在");
    api::Response response;
    response.status = 200;
    response.contentType = file->contentType;
    response.filePath = objectPath(tenantId, fileId).string();
    response.headers.emplace_back("Content-Disposition", contentDisposition(file->filename));
    response.headers.emplace_back("Cache-Control", "private, no-store");
    return response;
}

storage::Schema schema() { return {"files", kMigrations}; }

}  // namespace tavio::files
