/*
 * Registers the file endpoints and checks their input before handing it to FileStore. The
 * upload-credential handler checks the filename, content type and size, normalises the type
 * through acceptedType, and passes the storeOrigin result so the upload host points at the
 * configured origin or at the host the request came to. The other handlers pass the tenant and the
 * fileId path parameter straight to the store, and the download-link handler adds the same origin.
 */
#include "files/routes.hpp"

#include "files/formats.hpp"
#include "api/api_error.hpp"
#include "api/validation.hpp"

namespace tavio::files {

using api::BodyReader;
using api::Call;
using nlohmann::json;

// With no configured origin, the scheme is always http. An empty Host, one over 255 characters, or
// one with any character outside letters, digits and ".-:[]" (a slash or a space, say) falls back
// to 127.0.0.1.
std::string storeOrigin(const api::Request& request, const std::string& configured) {
    if (!configured.empty()) return configured;
    std::string_view host = request.header("host");
    bool plain = !host.empty() && host.size() <= 255;
    for (char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == ':' || c == '[' || c == ']';
        plain = plain && ok;
    }
    return "http://" + (plain ? std::string(host) : std::string("127.0.0.1"));
}

api::RouteTable routes(FileStore& store, std::string configuredOrigin) {
    api::RouteTable table;
    table.add(api::op::main_files_formats, [](Call&) { return api::ok(formatsBody()); });
    table.add(api::op::main_files_uploadCredential, [&store, configuredOrigin](Call& call) {
        BodyReader in(call.object());
        // The name is kept exactly as given (shown back as it is); only its length is bounded.
        // Control characters (NUL among them) are refused with the rest of the text's checks.
        constexpr api::Field kFilename{"filename", "文件名"};
        auto filename = in.text(kFilename, {.minLength = 1, .maxLength = 255, .trim = false});
        // With trim off, the length check lets a name of spaces only through, so that case is
        // reported as missing here.
        if (filename && api::trimmed(*filename).empty()) in.problem(kFilename.name, api::says::required(kFilename.label));
        auto contentType = in.text({"contentType", "文件类型"}, {.minLength = 1, .maxLength = 200});
        std::optional<std::string> accepted;
        if (contentType) {
            accepted = acceptedType(*contentType);
            // A type that is not in the formats table is a problem for the field; the normalised
            // form is what gets stored.
            if (!accepted) in.problem("contentType", "不支持该「文件类型」");
        }
        // The declared size must lie between 1 and kMaxUploadBytes.
        auto size = in.integer({"size", "文件大小"}, 1, kMaxUploadBytes);
        in.finish();
        // The unchecked dereferences of filename, accepted and size depend on finish() stopping
        // the request whenever a problem was recorded.
        return api::created(store.issueCredential(call.tenant().tenantId, call.user().userId, *filename, *accepted,
                                                  *size, storeOrigin(call.request, configuredOrigin)));
    });
    table.add(api::op::main_files_confirm,
              [&store](Call& call) { return api::ok(store.confirm(call.tenant().tenantId, call.param("fileId"))); });
    table.add(api::op::main_files_get,
              [&store](Call& call) { return api::ok(store.record(call.tenant().tenantId, call.param("fileId"))); });
    table.add(api::op::main_files_ocr,
              [&store](Call& call) { return api::ok(store.requestText(call.tenant().tenantId, call.param("fileId"))); });
    table.add(api::op::main_files_downloadUrl, [&store, configuredOrigin](Call& call) {
        return api::ok(store.downloadUrl(call.tenant().tenantId, call.param("fileId"),
                                         storeOrigin(call.request, configuredOrigin)));
    });
    return table;
}

}  // namespace tavio::files
