// The application's own URI scheme: WebKit hands each request to the host's handler,
// which answers on the main thread, possibly later (commands that wait for the network).

#include <memory>
#include <vector>

#include "platform/gtk/gtk_desktop.hpp"
#include "core/text.hpp"

namespace tavio::platform::gtk {

namespace {

// The whole body is read synchronously in 64 KiB chunks. End of data and read errors both end the
// loop, so a failed read gives a short body. A request without a body gives an empty one.
std::vector<std::uint8_t> readBody(WebKitURISchemeRequest* request) {
    std::vector<std::uint8_t> body;
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (!stream) return body;
    std::uint8_t buffer[64 * 1024];
    for (;;) {
        const gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
        if (n <= 0) break;
        body.insert(body.end(), buffer, buffer + n);
    }
    g_object_unref(stream);
    return body;
}

void finish(WebKitURISchemeRequest* request, SchemeResponse response) {
    const auto view = response.body();
    GBytes* bytes = nullptr;
    if (!response.ownedBody.empty()) {
        // An owned body is moved to the heap and freed by GBytes once the stream is done with it.
        auto* owned = new std::vector<std::uint8_t>(std::move(response.ownedBody));
        bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                           [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, owned);
    } else {
        // A static body is referenced without being copied, which relies on it living as long as
        // the program. If both bodies are empty, the answer has an empty body.
        bytes = g_bytes_new_static(view.data(), view.size());
    }
    const gsize size = g_bytes_get_size(bytes);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
    if (!response.contentType.empty()) webkit_uri_scheme_response_set_content_type(answer, response.contentType.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    // contentType replaces any Content-Type in the header list, so the header agrees with the
    // content type set above.
    if (!response.contentType.empty()) soup_message_headers_replace(headers, "Content-Type", response.contentType.c_str());
    webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, answer);
    g_object_unref(answer);
}

// A missing method becomes GET and a missing path becomes "/". Header names are lower-cased; when
// a name repeats, the last value wins.
void onRequest(WebKitURISchemeRequest* request, gpointer data) {
    auto& desktop = *static_cast<GtkDesktop*>(data);
    SchemeRequest incoming;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    incoming.method = method ? method : "GET";
    const char* path = webkit_uri_scheme_request_get_path(request);
    incoming.path = path ? path : "/";
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value)) {
            incoming.headers[text::asciiLower(name)] = value;
        }
    }
    incoming.body = readBody(request);

    // The answer may come from another thread and after the page went away: keep the
    // request alive until then and finish it on the main thread.
    g_object_ref(request);
    // The flag makes later answers do nothing. For example, if the handler replies twice, the
    // first reply finishes and releases the request and the second returns at once. The flag is
    // only read and written on the main thread.
    auto answered = std::make_shared<bool>(false);
    // The responder keeps a reference to desktop, so the desktop must outlive every answer still
    // pending.
    desktop.schemeHandler()(incoming, [&desktop, request, answered](SchemeResponse response) {
        desktop.post([request, answered, response = std::move(response)]() mutable {
            if (*answered) return;
            *answered = true;
            finish(request, std::move(response));
            g_object_unref(request);
        });
    });
}

}  // namespace

void registerScheme(WebKitWebContext* context, GtkDesktop& desktop) {
    const std::string& scheme = desktop.webViewSpec().scheme;
    // The desktop is passed without a destroy callback; it must outlive the context.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), onRequest, &desktop, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // A secure context: the page gets crypto.randomUUID, the microphone and storage.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
}

}  // namespace tavio::platform::gtk
