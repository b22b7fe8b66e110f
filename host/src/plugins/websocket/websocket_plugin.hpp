#pragma once
// "plugin:websocket|connect" and "plugin:websocket|send": WebSocket connections of the
// interface (the dictation stream), on Boost.Beast with the host's own network thread.
//
//   connect {url, onMessage: channel}            → connection id
//   send {id, message: {type: "Text", data: text}
//                    | {type: "Binary", data: bytes}
//                    | {type: "Ping", data: bytes} | {type: "Pong", data: bytes}
//                    | {type: "Close", data: {code, reason} | null}}
// Messages arrive on the channel as {type: "Text", data: text}, {type: "Binary", data:
// bytes}, {type: "Close", data: {code, reason} | null}; after "Close" the channel ends.

#include <memory>

#include "bridge/channel.hpp"
#include "bridge/http_scope.hpp"
#include "bridge/router.hpp"

namespace tavio::plugins::websocket {

class WebSocketService {
public:
    WebSocketService();
    ~WebSocketService();  // closes every connection and stops the network thread
    WebSocketService(const WebSocketService&) = delete;
    WebSocketService& operator=(const WebSocketService&) = delete;

    struct State;
    State& state() { return *state_; }

private:
    std::unique_ptr<State> state_;
};

void registerWebsocket(bridge::Router& router, WebSocketService& service, bridge::HttpScope scope,
                       std::shared_ptr<bridge::PageCallbacks> page);

}  // namespace tavio::plugins::websocket
