/*
 * Parses multipart/form-data as the body arrives. formBoundary takes the boundary from the
 * request's content type, and a MultipartReader built with it is fed the body's pieces in order.
 * The reader is a state machine (Preamble, AfterDelimiter, Headers, Data, Done) over a single
 * pending_ buffer: step makes one transition, and feed repeats it until more bytes are needed.
 * Each part's header block goes through readHeaders, which calls partBegin, and the data then
 * streams out through partData and partEnd. Malformed input throws FormError.
 */
#include "files/multipart.hpp"

namespace tavio::files {

namespace {
// Bound on the bytes buffered while looking for the first delimiter or the end of a part's
// headers; past it the body is refused instead of buffered further.
constexpr std::size_t kHeaderLimit = 8 * 1024;

// ASCII-only lower-casing: bytes outside A–Z, UTF-8 among them, pass through unchanged.
std::string lower(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Only spaces and tabs are trimmed; CR and LF are not.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Parameters of a header value: `form-data; name="a"; filename="b"`. Quoted values may
// carry backslash escapes; filename* (RFC 5987) is decoded when it is UTF-8.
std::optional<std::string> parameter(std::string_view value, std::string_view wanted) {
    // The search starts after the first ';', so the leading token (form-data) is never taken as a
    // parameter. For `form-data; name="a"; filename="b"` with wanted "filename", the first pass
    // reads name = "a", moves to the next ';' and then returns "b".
    std::size_t i = value.find(';');
    while (i != std::string_view::npos && i < value.size()) {
        ++i;
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
        auto eq = value.find('=', i);
        // A parameter without '=' ends the search, so the parameters after it are never seen.
        if (eq == std::string_view::npos) return std::nullopt;
        std::string name = lower(trim(value.substr(i, eq - i)));
        std::size_t j = eq + 1;
        std::string result;
        if (j < value.size() && value[j] == '"') {
            ++j;
            while (j < value.size() && value[j] != '"') {
                // A backslash makes the next character literal, so the quoted text a\"b yields
                // a"b.
                if (value[j] == '\\' && j + 1 < value.size()) ++j;
                result += value[j++];
            }
            ++j;  // closing quote
            auto next = value.find(';', j);
            i = next;
        } else {
            auto next = value.find(';', j);
            // When there is no further ';', the length npos makes substr take the rest of the
            // value.
            result = std::string(trim(value.substr(j, next == std::string_view::npos ? next : next - j)));
            i = next;
        }
        // Names are compared lower-cased, so wanted must be lower case. The first match wins, so a
        // repeated parameter keeps its first value.
        if (name == wanted) return result;
    }
    return std::nullopt;
}

// Each %XY becomes one byte and '+' stays '+'; a truncated or non-hex escape fails the whole
// decode. For example "a%20b" gives "a b".
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Fewer than two characters follow the '%'.
        if (i + 2 >= text.size()) return std::nullopt;
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}
}  // namespace

// The type is compared case-insensitively, but the boundary keeps its case: "Multipart/Form-Data;
// boundary=XyZ" gives "XyZ". An empty boundary, or one longer than 200 characters, is refused.
std::optional<std::string> formBoundary(std::string_view contentType) {
    auto semicolon = contentType.find(';');
    if (lower(trim(contentType.substr(0, semicolon))) != "multipart/form-data") return std::nullopt;
    auto boundary = parameter(contentType, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > 200) return std::nullopt;
    return boundary;
}

MultipartReader::MultipartReader(std::string boundary) : delimiter_("\r\n--" + std::move(boundary)) {
    // The body starts with the delimiter without its line break; reading as if one came
    // before lets one search find the first delimiter like every other.
    pending_ = "\r\n";
}

void MultipartReader::feed(std::string_view bytes, FormHandler& handler) {
    // Once the closing delimiter has been seen, later pieces are dropped without being buffered.
    if (state_ == State::Done) return;  // the epilogue is ignored
    pending_.append(bytes);
    // step returns false when it needs more bytes or has finished, so each feed drains every
    // complete element it can.
    while (step(handler)) {
    }
}

bool MultipartReader::step(FormHandler& handler) {
    switch (state_) {
        case State::Preamble: {
            auto at = pending_.find(delimiter_);
            if (at == std::string::npos) {
                // The delimiter has not been found within the limit, so the body is refused
                // instead of buffered without bound.
                if (pending_.size() > kHeaderLimit) throw FormError("no multipart delimiter");
                return false;
            }
            pending_.erase(0, at + delimiter_.size());
            state_ = State::AfterDelimiter;
            return true;
        }
        case State::AfterDelimiter: {
            // Two bytes are needed to tell "--" from a line break.
            if (pending_.size() < 2) return false;
            // "--" right after a delimiter marks the closing delimiter; anything after it is the
            // epilogue.
            if (pending_.starts_with("--")) {
                state_ = State::Done;
                pending_.clear();
                return false;
            }
            // Transport padding before the line break is allowed.
            auto eol = pending_.find("\r\n");
            if (eol == std::string::npos) {
                // Up to 64 bytes of padding are waited for before the delimiter line is refused.
                if (pending_.size() > 64) throw FormError("bad delimiter line");
                return false;
            }
            // Only spaces and tabs may stand between the delimiter and its line break.
            if (!trim(std::string_view(pending_).substr(0, eol)).empty()) throw FormError("bad delimiter line");
            pending_.erase(0, eol + 2);
            state_ = State::Headers;
            return true;
        }
        case State::Headers: {
            auto end = pending_.find("\r\n\r\n");
            if (end == std::string::npos) {
                if (pending_.size() > kHeaderLimit) throw FormError("part headers too large");
                return false;
            }
            // block is a view into pending_, so it has to be parsed before the erase and insert
            // below change the buffer.
            readHeaders(std::string_view(pending_).substr(0, end), handler);
            pending_.erase(0, end + 4);
            state_ = State::Data;
            // The delimiter search below must see the part's first bytes with a line break
            // in front, since an empty part ends with the delimiter right away.
            pending_.insert(0, "\r\n");
            return true;
        }
        case State::Data: {
            // pending_ begins with the "\r\n" of the previous step's line break, which is
            // not part of the data: the delimiter owns the line break before it.
            auto at = pending_.find(delimiter_, 2);
            if (at != std::string::npos) {
                if (at > 2) handler.partData(std::string_view(pending_).substr(2, at - 2));
                handler.partEnd();
                pending_.erase(0, at + delimiter_.size());
                state_ = State::AfterDelimiter;
                return true;
            }
            // Hand on everything that cannot be the start of a delimiter.
            if (pending_.size() > delimiter_.size() + 2) {
                std::size_t keep = delimiter_.size() - 1;
                std::size_t give = pending_.size() - keep - 2;
                handler.partData(std::string_view(pending_).substr(2, give));
                pending_.erase(2, give);
            }
            return false;
        }
        case State::Done: return false;
    }
    return false;
}

void MultipartReader::readHeaders(std::string_view block, FormHandler& handler) {
    FormPart part;
    bool disposition = false;
    std::size_t start = 0;
    // The <= bound lets a final line without a trailing CRLF be read; start = end + 2 then passes
    // the size and ends the loop.
    while (start <= block.size()) {
        auto end = block.find("\r\n", start);
        if (end == std::string_view::npos) end = block.size();
        auto line = block.substr(start, end - start);
        start = end + 2;
        if (line.empty()) continue;
        auto colon = line.find(':');
        if (colon == std::string_view::npos) throw FormError("bad part header");
        std::string name = lower(trim(line.substr(0, colon)));
        auto value = trim(line.substr(colon + 1));
        if (name == "content-disposition") {
            auto semicolon = value.find(';');
            // Only the form-data disposition type is taken; parameters are read from the same
            // value.
            if (lower(trim(value.substr(0, semicolon))) != "form-data") throw FormError("not form-data");
            auto fieldName = parameter(value, "name");
            if (!fieldName) throw FormError("part without a name");
            part.name = *fieldName;
            // Only the filename* form with an empty language tag (UTF-8''...) and a UTF-8 charset
            // in any case is used. Another charset, a language tag, or a failed percent-decode
            // leaves filename empty and falls back to the plain filename parameter.
            if (auto extended = parameter(value, "filename*")) {
                auto quote = extended->find("''");
                if (quote != std::string::npos && lower(extended->substr(0, quote)) == "utf-8") {
                    part.filename = percentDecoded(extended->substr(quote + 2));
                }
            }
            if (!part.filename) part.filename = parameter(value, "filename");
            disposition = true;
        } else if (name == "content-type") {
            // The part's Content-Type is kept as sent, and all other headers are ignored; when a
            // header is repeated, the last one wins.
            part.contentType = std::string(value);
        }
    }
    if (!disposition) throw FormError("part without Content-Disposition");
    // partBegin is called only once the whole header block has been read and checked.
    handler.partBegin(part);
}

}  // namespace tavio::files
