#pragma once
// Host-to-page calls through the web view: each call becomes a small script.

#include "bridge/channel.hpp"
#include "platform/desktop.hpp"

namespace tavio::app {

class WebViewCallbacks final : public bridge::PageCallbacks {
public:
    explicit WebViewCallbacks(platform::WebView& view) : view_(view) {}
    void call(std::uint64_t callbackId, const nlohmann::ordered_json& payload) override {
        view_.evaluateScript(bridge::callbackScript(callbackId, payload));
    }

private:
    platform::WebView& view_;
};

}  // namespace tavio::app
