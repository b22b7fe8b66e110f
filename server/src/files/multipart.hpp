#pragma once
// A multipart/form-data reader that takes the body piece by piece as it arrives and hands
// each part's bytes on at once, so a file part never has to sit whole in memory. Only the
// bytes that might begin the next delimiter are held back between pieces.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavio::files {

class FormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FormPart {
    std::string name;
    std::optional<std::string> filename;  // as the client sent it (UTF-8)
    std::string contentType;
};

class FormHandler {
public:
    virtual ~FormHandler() = default;
    virtual void partBegin(const FormPart& part) = 0;
    virtual void partData(std::string_view bytes) = 0;
    virtual void partEnd() = 0;
};

// The boundary of a "multipart/form-data; boundary=..." content type.
std::optional<std::string> formBoundary(std::string_view contentType);

class MultipartReader {
public:
    explicit MultipartReader(std::string boundary);
    // Throws FormError for a body that is not well-formed multipart.
    void feed(std::string_view bytes, FormHandler& handler);
    // True once the closing delimiter has been read.
    bool complete() const { return state_ == State::Done; }

private:
    enum class State { Preamble, AfterDelimiter, Headers, Data, Done };
    bool step(FormHandler& handler);
    void readHeaders(std::string_view block, FormHandler& handler);

    std::string delimiter_;  // "\r\n--" + boundary
    std::string pending_;
    State state_ = State::Preamble;
};

}  // namespace tavio::files
