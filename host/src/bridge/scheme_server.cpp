#include "bridge/scheme_server.hpp"

#include "bridge/ipc_frame.hpp"

namespace tavio::bridge {

namespace {

platform::SchemeResponse errorResponse(int status, const std::string& message) {
    platform::SchemeResponse response;
    response.status = status;
    response.contentType = "application/json";
    const std::string text = Value(message).dump(-1, ' ', false, Value::error_handler_t::replace);
    response.ownedBody.assign(text.begin(), text.end());
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

}  // namespace

void SchemeServer::handle(const platform::SchemeRequest& request, platform::SchemeResponder respond) {
    if (request.path.starts_with(kIpcPrefix)) {
        handleCall(request, std::move(respond));
    } else {
        handleAsset(request, std::move(respond));
    }
}

void SchemeServer::handleCall(const platform::SchemeRequest& request, platform::SchemeResponder respond) {
    // A custom header makes any cross-origin caller go through a preflight that this
    // scheme never grants; the page's own bridge always sends it.
    auto marker = request.headers.find("x-tavio-ipc");
    if (request.method != "POST" || marker == request.headers.end() || marker->second != "1") {
        respond(errorResponse(403, "命令请求无效"));
        return;
    }
    std::string name = percentDecode(std::string_view(request.path).substr(kIpcPrefix.size()));
    auto args = decodeFrame(request.body);
    if (!args) {
        respond(errorResponse(400, args.message()));
        return;
    }
    router_.invoke(name, *args, [respond = std::move(respond)](Result<Value> result) {
        if (!result) {
            respond(errorResponse(400, result.message()));
            return;
        }
        auto encoded = encodeResult(*result);
        platform::SchemeResponse response;
        response.contentType = std::move(encoded.contentType);
        response.ownedBody = std::move(encoded.body);
        response.headers.emplace_back("Cache-Control", "no-store");
        respond(std::move(response));
    });
}

void SchemeServer::handleAsset(const platform::SchemeRequest& request, platform::SchemeResponder respond) {
    if (request.method != "GET" && request.method != "HEAD") {
        respond(errorResponse(405, "不支持的请求方法"));
        return;
    }
    const Asset* asset = assets_.resolve(request.path);
    if (!asset) {
        respond(errorResponse(404, "界面资源缺失"));
        return;
    }
    platform::SchemeResponse response;
    response.contentType = std::string(mediaTypeFor(asset->path));
    response.staticBody = asset->bytes;
    response.headers.emplace_back("Content-Security-Policy", policy_);
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    respond(std::move(response));
}

}  // namespace tavio::bridge
