// The receiving end of a form-post upload: reads the multipart body as it arrives, checks
// the signed policy before the first byte of the file is written, streams the file into a
// private temporary file while hashing it, and moves it into place only when the whole
// body has arrived. A body that stops short leaves nothing behind.
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "files/formats.hpp"
#include "files/multipart.hpp"
#include "files/policy.hpp"
#include "files/store.hpp"
#include "storage/clock.hpp"
#include "storage/ids.hpp"

namespace tavio::files {

namespace {
constexpr std::size_t kFieldLimit = 16 * 1024;
constexpr std::size_t kFieldsTotalLimit = 64 * 1024;

// A refusal found while reading; it becomes the answer and ends the upload.
struct Refusal {
    int status;
    std::string_view code;
    std::string_view message;
};

// Any other body sent to the upload endpoint is refused unread.
class Refuse : public api::BodySink {
public:
    std::optional<api::Response> write(std::string_view) override { return finish(); }
    api::Response finish() override { return storageError(400, "MalformedPOSTRequest", "上传内容必须是表单"); }
};

class UploadReceiver : public api::BodySink, private FormHandler {
public:
    UploadReceiver(FileStore& store, std::string boundary) : store_(store), reader_(std::move(boundary)) {
        crypto_hash_sha256_init(&hash_);
    }

    ~UploadReceiver() override { discard(); }

    std::optional<api::Response> write(std::string_view piece) override {
        try {
            reader_.feed(piece, *this);
        } catch (const Refusal& r) {
            discard();
            return storageError(r.status, r.code, r.message);
        } catch (const FormError&) {
            discard();
            return storageError(400, "MalformedPOSTRequest", "上传内容不是有效的表单");
        }
        return std::nullopt;
    }

    api::Response finish() override {
        if (!reader_.complete() || !fileDone_) {
            discard();
            if (!policy_) return storageError(400, "MalformedPOSTRequest", "上传内容缺少文件");
            return storageError(400, "IncompleteBody", "上传内容不完整，请重新上传");
        }
        if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
            fd_ = -1;
            discard();
            return storageError(500, "InternalError", "写入文件失败，请重试");
        }
        fd_ = -1;
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256_final(&hash_, digest);
        char hex[sizeof digest * 2 + 1];
        sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
        if (!store_.received(policy_->tenantId, policy_->fileId, temp_, size_, hex)) {
            discard();
            return storageError(403, "AccessDenied", "上传凭证已失效，请重新上传");
        }
        temp_.clear();
        return api::Response::noContent();
    }

private:
    void partBegin(const FormPart& part) override {
        if (fileDone_) throw Refusal{400, "MalformedPOSTRequest", "文件之后不能再有其他字段"};
        if (part.name != "file") {
            current_ = part.name;
            fields_[current_].clear();
            inFile_ = false;
            return;
        }
        checkPolicy(part);
        inFile_ = true;
        temp_ = store_.incomingDir() / (storage::newId() + ".part");
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            temp_.clear();
            throw Refusal{500, "InternalError", "写入文件失败，请重试"};
        }
    }

    void partData(std::string_view bytes) override {
        if (!inFile_) {
            auto& value = fields_[current_];
            fieldBytes_ += bytes.size();
            if (value.size() + bytes.size() > kFieldLimit || fieldBytes_ > kFieldsTotalLimit) {
                throw Refusal{400, "MalformedPOSTRequest", "表单字段过长"};
            }
            value.append(bytes);
            return;
        }
        size_ += static_cast<std::int64_t>(bytes.size());
        if (size_ > policy_->maxSize) throw Refusal{413, "EntityTooLarge", "文件超过上传凭证允许的大小"};
        crypto_hash_sha256_update(&hash_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        while (!bytes.empty()) {
            ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw Refusal{500, "InternalError", "写入文件失败，磁盘可能已满"};
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    void partEnd() override {
        if (!inFile_) return;
        inFile_ = false;
        if (size_ == 0) throw Refusal{400, "EntityTooSmall", "文件是空的"};
        fileDone_ = true;
    }

    std::string field(const std::string& name) const {
        auto it = fields_.find(name);
        return it == fields_.end() ? std::string() : it->second;
    }

    // The policy is checked when the file part begins: every field the policy names must
    // have come before it, as in the browser form-post of S3-compatible stores.
    void checkPolicy(const FormPart& part) {
        std::string encoded = field("policy");
        std::string signature = field("x-tavio-signature");
        if (encoded.empty() || signature.empty()) throw Refusal{403, "AccessDenied", "缺少上传凭证"};
        if (field("x-tavio-algorithm") != kAlgorithm) throw Refusal{403, "AccessDenied", "不支持的签名算法"};
        if (!store_.key().verify(encoded, signature)) {
            throw Refusal{403, "SignatureDoesNotMatch", "上传凭证签名不符"};
        }
        auto policy = decodePolicy(encoded);
        if (!policy) throw Refusal{403, "AccessDenied", "上传凭证无效"};
        if (policy->expiresAt < storage::nowSeconds()) throw Refusal{403, "AccessDenied", "上传凭证已过期，请重新上传"};
        if (field("key") != policy->key || field("x-tavio-credential") != policy->tenantId) {
            throw Refusal{403, "AccessDenied", "上传凭证与文件不符"};
        }
        auto declared = field("Content-Type");
        if (!acceptedType(declared) || (!part.contentType.empty() && !acceptedType(part.contentType))) {
            throw Refusal{415, "UnsupportedMediaType", "不支持该文件格式"};
        }
        if (*acceptedType(declared) != policy->contentType ||
            (!part.contentType.empty() && *acceptedType(part.contentType) != policy->contentType)) {
            throw Refusal{403, "AccessDenied", "文件类型与上传凭证不符"};
        }
        policy_ = std::move(policy);
    }

    void discard() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!temp_.empty()) {
            std::error_code ec;
            std::filesystem::remove(temp_, ec);
            temp_.clear();
        }
    }

    FileStore& store_;
    MultipartReader reader_;
    std::map<std::string, std::string> fields_;
    std::string current_;
    std::size_t fieldBytes_ = 0;
    std::optional<UploadPolicy> policy_;
    bool inFile_ = false;
    bool fileDone_ = false;
    std::filesystem::path temp_;
    int fd_ = -1;
    std::int64_t size_ = 0;
    crypto_hash_sha256_state hash_{};
};
}  // namespace

std::unique_ptr<api::BodySink> FileStore::uploadSink(const api::Request& head) {
    if (head.path != kUploadPath || head.method != api::Method::Post) return nullptr;
    auto boundary = formBoundary(head.header("content-type"));
    if (!boundary) return std::make_unique<Refuse>();
    return std::make_unique<UploadReceiver>(*this, *boundary);
}

}  // namespace tavio::files
