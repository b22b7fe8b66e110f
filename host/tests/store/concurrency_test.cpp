#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "candidates.hpp"
#include "store/registry.hpp"
#include "temp_tree.hpp"

namespace tavio::store {
namespace {

// Several processes import and bind at the same moment; every write lands, none is
// half-done, and the registry stays readable.
TEST(RegistryConcurrency, ProcessesWritingAtOnceAllLand) {
    testing::TempHome home;
    ASSERT_TRUE(readCases().ok());
    constexpr int kProcesses = 4;
    constexpr int kCasesEach = 25;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(start[1]);
            char go = 0;
            if (::read(start[0], &go, 1) != 0) ::_exit(2);  // wait until every process is ready
            std::vector<scanner::CaseCandidate> batch;
            for (int i = 0; i < kCasesEach; ++i) {
                batch.push_back(testing::candidate("/srv/p" + std::to_string(p) + "/case" + std::to_string(i),
                                                   "案件" + std::to_string(i)));
            }
            auto imported = createOrUpdateCases(batch);
            if (!imported.ok() || imported->created != kCasesEach) ::_exit(1);
            std::vector<CloudCaseBinding> bindings;
            for (const auto& c : imported->cases) bindings.push_back({c.id, "cloud-" + c.id});
            ::_exit(bindCloudCases(bindings).ok() ? 0 : 1);
        }
        children.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);  // releases every child at once
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto all = readCases();
    ASSERT_TRUE(all.ok()) << all.message();
    EXPECT_EQ(all->size(), static_cast<std::size_t>(kProcesses * kCasesEach));
    std::set<std::string> paths;
    for (const auto& c : *all) {
        paths.insert(c.sourcePath);
        EXPECT_EQ(c.syncStatus, "synced");
        EXPECT_EQ(c.cloudCaseId, "cloud-" + c.id);
    }
    EXPECT_EQ(paths.size(), all->size());
}

// Programs started together on a registry that does not exist yet: the first creates
// it, the others wait for it instead of failing with "database is locked".
TEST(RegistryConcurrency, FirstRunFromSeveralProcessesAtOnce) {
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        testing::TempHome home;
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < 6; ++p) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(start[1]);
                char go = 0;
                if (::read(start[0], &go, 1) != 0) ::_exit(2);
                ::_exit(readCases().ok() ? 0 : 1);
            }
            children.push_back(child);
        }
        ::close(start[0]);
        ::close(start[1]);
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }
}

}  // namespace
}  // namespace tavio::store
