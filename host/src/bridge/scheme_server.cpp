#include "bridge/scheme_server.hpp"

#include "bridge/ipc_frame.hpp"

namespace tavio::bridge {

namespace {

platform::SchemeResponse error_response(int status, const std::string& message) {
    platform::SchemeResponse response;
    response.status = status;
    response.content_type = "application/json";
    const std::string text = Value(message).dump(-1, ' ', false, Value::error_handler_t::replace);
    response.owned_body.assign(text.begin(), text.end());
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

}  // namespace

void SchemeServer::handle(const platform::SchemeRequest& request, platform::SchemeResponder respond) {
    if (request.path.starts_with(kIpcPrefix)) {
        handle_call(request, std::move(respond));
    } else {
        handle_asset(request, std::move(respond));
    }
}

void SchemeServer::handle_call(const platform::SchemeRequest& request, platform::SchemeResponder respond) {
    // A custom header makes any cross-origin caller go through a preflight that this
    // scheme never grants; the page's own bridge always sends it.
    auto marker = request.headers.find("x-tavio-ipc");
    if (request.method != "POST" || marker == request.headers.end() || marker->second != "1") {
        respond(error_response(403, "命令请求无效"));
        return;
    }
    std::string name = percent_decode(std::string_view(request.path).substr(kIpcPrefix.size()));
    auto args = decode_frame(request.body);
    if (!args) {
        respond(error_response(400, args.message()));
        return;
    }
    router_.invoke(name, *args, [respond = std::move(respond)](Result<Value> result) {
        if (!result) {
            respond(error_response(400, result.message()));
            return;
        }
        auto encoded = encode_result(*result);
        platform::SchemeResponse response;
        response.content_type = std::move(encoded.content_type);
        response.owned_body = std::move(encoded.body);
        response.headers.emplace_back("Cache-Control", "no-store");
        respond(std::move(response));
    });
}

void SchemeServer::handle_asset(const platform::SchemeRequest& request, platform::SchemeResponder respond) {
    if (request.method != "GET" && request.method != "HEAD") {
        respond(error_response(405, "不支持的请求方法"));
        return;
    }
    const Asset* asset = assets_.resolve(request.path);
    if (!asset) {
        respond(error_response(404, "界面资源缺失"));
        return;
    }
    platform::SchemeResponse response;
    response.content_type = std::string(media_type_for(asset->path));
    response.static_body = asset->bytes;
    response.headers.emplace_back("Content-Security-Policy", policy_);
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    respond(std::move(response));
}

}  // namespace tavio::bridge
