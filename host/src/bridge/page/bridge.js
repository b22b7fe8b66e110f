// The desktop bridge, run by the web view before any script of the page.
// invoke(cmd, args, options) carries a call to the host over a same-origin request on the
// application's own scheme; byte values (ArrayBuffer, typed arrays) travel as raw bytes,
// never as arrays of numbers. The host calls page callbacks through __receive.
(function () {
  "use strict";
  if (window.__TAVIO_BRIDGE__) return;

  var nativeFetch = window.fetch.bind(window);
  var MARKER = "__tavio_bytes__";
  var FRAME_TYPE = "application/x-tavio-frame";
  var callbacks = new Map();
  var encoder = new TextEncoder();
  var decoder = new TextDecoder();

  function isBytes(value) {
    return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
  }

  function asUint8(value) {
    if (value instanceof ArrayBuffer) return new Uint8Array(value);
    return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  }

  // Copies the argument record into plain JSON, moving byte values out beside it.
  function extract(value, blobs) {
    if (value !== null && typeof value === "object" && !isBytes(value) && typeof value.toJSON === "function") {
      value = value.toJSON();
    }
    if (value === null || typeof value !== "object") return value;
    if (isBytes(value)) {
      var bytes = asUint8(value);
      var offset = blobs.length === 0 ? 0 : blobs.reduce(function (n, b) { return n + b.byteLength; }, 0);
      blobs.push(bytes);
      var marker = {};
      marker[MARKER] = [offset, bytes.byteLength];
      return marker;
    }
    if (Array.isArray(value)) {
      return value.map(function (v) {
        var e = extract(v, blobs);
        return e === undefined || typeof e === "function" ? null : e;
      });
    }
    var out = {};
    Object.keys(value).forEach(function (key) {
      var e = extract(value[key], blobs);
      if (e !== undefined && typeof e !== "function") out[key] = e;
    });
    return out;
  }

  function encodeFrame(args) {
    var blobs = [];
    var json = encoder.encode(JSON.stringify(extract(args, blobs)));
    var size = 4 + json.byteLength;
    blobs.forEach(function (b) { size += b.byteLength; });
    var frame = new Uint8Array(size);
    new DataView(frame.buffer).setUint32(0, json.byteLength, true);
    frame.set(json, 4);
    var at = 4 + json.byteLength;
    blobs.forEach(function (b) { frame.set(b, at); at += b.byteLength; });
    return frame;
  }

  function restore(value, lookup) {
    if (value === null || typeof value !== "object") return value;
    if (Array.isArray(value)) return value.map(function (v) { return restore(v, lookup); });
    var keys = Object.keys(value);
    if (keys.length === 1 && keys[0] === MARKER) return lookup(value[MARKER]);
    var out = {};
    keys.forEach(function (key) { out[key] = restore(value[key], lookup); });
    return out;
  }

  function decodeFrame(buffer) {
    var length = new DataView(buffer).getUint32(0, true);
    var parsed = JSON.parse(decoder.decode(new Uint8Array(buffer, 4, length)));
    var base = 4 + length;
    return restore(parsed, function (where) {
      return buffer.slice(base + where[0], base + where[0] + where[1]);
    });
  }

  function fromBase64(text) {
    if (typeof Uint8Array.fromBase64 === "function") return Uint8Array.fromBase64(text).buffer;
    var raw = atob(text);
    var bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes.buffer;
  }

  function parseJsonText(text) {
    if (text === "") return null;
    try { return JSON.parse(text); } catch (e) { return text; }
  }

  function invoke(cmd, args, options) {
    void options;
    var body;
    try {
      body = encodeFrame(args === undefined ? {} : args);
    } catch (e) {
      return Promise.reject(String(e && e.message ? e.message : e));
    }
    return nativeFetch("/__ipc__/" + encodeURIComponent(String(cmd)), {
      method: "POST",
      headers: { "X-Tavio-Ipc": "1", "Content-Type": "application/octet-stream" },
      body: body,
      cache: "no-store"
    }).then(function (response) {
      var type = (response.headers.get("Content-Type") || "").split(";")[0].trim();
      if (!response.ok) {
        return response.text().then(function (text) { throw parseJsonText(text); });
      }
      if (type === "application/octet-stream") return response.arrayBuffer();
      if (type === FRAME_TYPE) return response.arrayBuffer().then(decodeFrame);
      return response.text().then(parseJsonText);
    }, function (error) {
      throw String(error && error.message ? error.message : error);
    });
  }

  function transformCallback(fn, once) {
    var id;
    do {
      id = window.crypto.getRandomValues(new Uint32Array(1))[0];
    } while (id === 0 || callbacks.has(id));
    var handler = typeof fn === "function" ? fn : function () {};
    callbacks.set(id, once ? function (payload) { callbacks.delete(id); handler(payload); } : handler);
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function receive(id, payload, blobs) {
    var fn = callbacks.get(id);
    if (!fn) return;
    var buffers = (blobs || []).map(fromBase64);
    fn(restore(payload, function (index) { return buffers[index]; }));
  }

  Object.defineProperty(window, "__TAVIO_BRIDGE__", {
    value: Object.freeze({
      invoke: invoke,
      transformCallback: transformCallback,
      unregisterCallback: unregisterCallback,
      currentWindowLabel: "main",
      __receive: receive
    }),
    writable: false,
    configurable: false,
    enumerable: false
  });

  // Links meant for a new window (target "_blank", or Ctrl/Shift held) to the web or to
  // mail and phone handlers open in the system's default handler, never in this window.
  window.addEventListener("click", function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return;
    var path = typeof event.composedPath === "function" ? event.composedPath() : [];
    var link = null;
    for (var i = 0; i < path.length; i++) {
      if (path[i] && path[i].tagName === "A") { link = path[i]; break; }
    }
    if (!link || !link.href) return;
    if (!(link.target === "_blank" || event.ctrlKey || event.shiftKey)) return;
    var url;
    try { url = new URL(link.href, document.baseURI); } catch (e) { return; }
    if (["http:", "https:", "mailto:", "tel:"].indexOf(url.protocol) < 0) return;
    event.preventDefault();
    invoke("plugin:opener|open_url", { url: url.href }).catch(function (e) { console.error(e); });
  });
})();
