// Uploads over a real connection that the contract cases cannot make: a body that stops
// short, or one sent to a foreign host name, leaves no file and no record, and a whole body
// is streamed to disk intact.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "files/store.hpp"
#include "api/api_error.hpp"
#include "support/test_server.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string formHead(const json& fields, const std::string& boundary, const std::string& filename) {
    std::string out;
    for (const auto& [name, value] : fields.items()) {
        out += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
               value.get<std::string>() + "\r\n";
    }
    return out + "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + filename +
           "\"\r\nContent-Type: text/plain\r\n\r\n";
}

// Sends the request head and `body`, then reads the answer's status line (0 when none came).
int post(unsigned short port, const std::string& head, const std::string& body, bool closeEarly) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    std::string all = head + body;
    for (std::size_t sent = 0; sent < all.size();) {
        auto n = ::send(fd, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    int status = 0;
    if (!closeEarly) {
        char buffer[512] = {};
        auto n = ::recv(fd, buffer, sizeof buffer - 1, 0);
        if (n > 12) status = std::atoi(buffer + 9);
    }
    ::close(fd);
    return status;
}

std::size_t filesUnder(const fs::path& dir) {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) count += entry.is_regular_file() ? 1 : 0;
    return count;
}

TEST(Upload, ATruncatedBodyLeavesNoFileAndNoRecord) {
    tavio::testing::TestServer server;
    auto& store = server.service().files();
    auto origin = server.origin();
    unsigned short port = static_cast<unsigned short>(std::stoi(origin.substr(origin.rfind(':') + 1)));
    auto credential = store.issueCredential("0000aaaa-0000-4000-8000-000000000001", "user", "证据.txt", "text/plain",
                                            300000, origin);
    std::string fileId = credential["file"]["id"];
    const std::string boundary = "b0undary";
    std::string content(300000, 'x');
    std::string body = formHead(credential["upload"]["fields"], boundary, "证据.txt") + content + "\r\n--" + boundary + "--\r\n";
    auto head = [&](std::size_t length, std::string host = "127.0.0.1") {
        return "POST /storage/uploads HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: multipart/form-data; boundary=" +
               boundary + "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    };
    fs::path root = store.incomingDir().parent_path();

    // Half the body, then the connection closes.
    post(port, head(body.size()), body.substr(0, body.size() / 2), true);
    for (int i = 0; i < 100 && filesUnder(root / "incoming") > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(filesUnder(root), 0u);
    EXPECT_EQ(store.find("0000aaaa-0000-4000-8000-000000000001", fileId)->status, "pending");
    try {
        store.confirm("0000aaaa-0000-4000-8000-000000000001", fileId);
        ADD_FAILURE() << "a file that never arrived was confirmed";
    } catch (const tavio::api::ApiError& error) {
        EXPECT_EQ(error.code(), "UPLOAD_NOT_RECEIVED");
    }

    // Sent to a host name the service does not answer to (a page reached by DNS rebinding):
    // refused at the first piece, so only a piece is sent.
    EXPECT_EQ(post(port, head(body.size(), "attacker.example"), body.substr(0, 1000), false), 403);
    EXPECT_EQ(filesUnder(root / "objects"), 0u);

    // The whole body arrives: one file, of the right size, under objects/.
    EXPECT_EQ(post(port, head(body.size()), body, false), 204);
    EXPECT_EQ(filesUnder(root / "incoming"), 0u);
    EXPECT_EQ(filesUnder(root / "objects"), 1u);
    auto file = store.find("0000aaaa-0000-4000-8000-000000000001", fileId);
    EXPECT_EQ(file->status, "uploaded");
    EXPECT_EQ(file->size, 300000);
}

}  // namespace
