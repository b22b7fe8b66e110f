// Times the case root scan and the file manifest against a bare recursive walk that
// stats the same files, all in one run on a generated tree, and prints the ratios.
//
//   scan tree:      5 year folders × 400 case folders × 30 recognised files = 60,000 files
//   manifest tree:  one case folder with 20 sub-folders × 1,000 files = 20,000 files

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/dispatcher.hpp"
#include "scanner/case_root_scan.hpp"
#include "scanner/file_manifest.hpp"

namespace fs = std::filesystem;

namespace {

// The counts below must agree with the totals the checks in main expect: 5 × 400 × 30 = 60,000
// scan files and 20 × 1,000 = 20,000 manifest files.
constexpr int kYears = 5;
constexpr int kCasesPerYear = 400;
constexpr int kFilesPerCase = 30;
constexpr int kManifestFolders = 20;
constexpr int kFilesPerManifestFolder = 1000;
// An odd count makes median pick a single middle run (the sixth of eleven).
constexpr int kRepetitions = 11;

const char* const kFileNames[] = {"起诉状", "证据目录", "传票", "判决书", "代理词", "照片", "合同", "发票", "聊天记录", "收据"};
const char* const kExtensions[] = {".pdf", ".docx", ".jpg", ".xlsx", ".txt"};

// One write call per file; a short or failed write throws, which main reports before it removes
// the temporary tree.
void createFile(const fs::path& path, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path.string());
    const std::string content(size, 'x');
    const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    if (!written) throw std::runtime_error("cannot write " + path.string());
}

// Example: fileName(13) is the fourth base name followed by "13.xlsx"; the index keeps names
// unique within one folder.
std::string fileName(int index) {
    return std::string(kFileNames[index % 10]) + std::to_string(index) + kExtensions[index % 5];
}

// Case number n runs from 0 to 1,999 across all years, so every case folder name is distinct.
void generateScanTree(const fs::path& root) {
    for (int year = 0; year < kYears; ++year) {
        const fs::path yearFolder = root / (std::to_string(2021 + year) + "年");
        for (int c = 0; c < kCasesPerYear; ++c) {
            const int n = year * kCasesPerYear + c;
            const fs::path caseFolder =
                yearFolder / ("（" + std::to_string(2021 + year) + "）沪0101民初" + std::to_string(n) + "号甲" +
                              std::to_string(n) + "公司诉乙公司合同纠纷");
            const fs::path parts[] = {caseFolder, caseFolder / "证据材料", caseFolder / "庭审"};
            for (const auto& part : parts) fs::create_directories(part);
            // f % 3 puts ten files in each of the case folder and its two sub-folders, with sizes
            // 64 to 93 bytes.
            for (int f = 0; f < kFilesPerCase; ++f) createFile(parts[f % 3] / fileName(f), 64 + f);
        }
    }
}

// Every sub-folder reuses names 0 to 999, which is fine because they sit in different folders.
void generateManifestTree(const fs::path& folder) {
    for (int d = 0; d < kManifestFolders; ++d) {
        const fs::path sub = folder / ("证据第" + std::to_string(d) + "组");
        fs::create_directories(sub);
        for (int f = 0; f < kFilesPerManifestFolder; ++f) createFile(sub / fileName(f), 128);
    }
}

struct WalkTotals {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};

// The baseline: read every folder, stat every file, nothing else.
void bareWalk(int folderFd, WalkTotals& totals) {
    DIR* dir = ::fdopendir(folderFd);
    if (dir == nullptr) {
        ::close(folderFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        // Relies on d_type; on a file system that reports DT_UNKNOWN, folders would be stat'ed as
        // files and not descended into.
        if (entry->d_type == DT_DIR) {
            const int child = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // A folder that cannot be opened is skipped silently; the totals then fall short and
            // the expect in main throws.
            if (child >= 0) bareWalk(child, totals);
            continue;
        }
        struct stat info {};
        // Symbolic links are counted as links, not followed.
        if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            ++totals.files;
            totals.bytes += static_cast<std::uint64_t>(info.st_size);
        }
    }
    ::closedir(dir);
}

// A root that cannot be opened yields zero totals.
WalkTotals bareWalk(const fs::path& root) {
    WalkTotals totals;
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) bareWalk(fd, totals);
    return totals;
}

// Wall-clock time and this process's processor time (user + system) of one run. On a
// busy machine the wall-clock figures wander; the processor time shows the work itself.
struct Timing {
    double wallMs;
    double cpuMs;
};

// Counts processor time of all threads in this process; example: 2 s and 500,000,000 ns give 2,500
// ms.
double processCpuMs() {
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The processor clock is read just outside the wall-clock window, so the two measure the same
// call.
Timing timeOf(const std::function<void()>& work) {
    const double cpuStart = processCpuMs();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            processCpuMs() - cpuStart};
}

// Takes the vector by value so sorting leaves the caller's order alone; the input must not be
// empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the baseline and the measured work alternately so both see the same cache state.
struct Comparison {
    Timing baseline;  // medians
    Timing measured;
};

// `measured` keeps its result in `result`; the clock stops when the result is in hand,
// and the result is released outside the timing, as a command's reply is freed after
// it has been sent.
template <class Result>
Comparison compare(const std::function<void()>& baseline, const std::function<Result()>& measured) {
    // The optional keeps the result alive past the timed call, so its destruction is never timed.
    std::optional<Result> result;
    const auto run = [&] { result.emplace(measured()); };
    // One untimed run of each first, so the timed runs start from warm caches.
    baseline();
    run();  // warm the page and inode caches
    result.reset();
    std::vector<double> baseWall, baseCpu, workWall, workCpu;
    for (int i = 0; i < kRepetitions; ++i) {
        const Timing base = timeOf(baseline);
        const Timing work = timeOf(run);
        // Resetting after timeOf returns frees the result outside the measured window and before
        // the next baseline.
        result.reset();
        baseWall.push_back(base.wallMs);
        baseCpu.push_back(base.cpuMs);
        workWall.push_back(work.wallMs);
        workCpu.push_back(work.cpuMs);
    }
    // Each series is reduced separately, so the wall and processor medians may come from different
    // runs.
    return {{median(baseWall), median(baseCpu)}, {median(workWall), median(workCpu)}};
}

// The budget is judged on wall-clock time; the processor-time ratio is printed beside it.
void report(const char* what, const Comparison& c, std::optional<double> budget) {
    // Example: 150 ms against a 100 ms bare walk gives 1.50, still within a budget of 1.5 because
    // the test is <=.
    const double ratio = c.measured.wallMs / c.baseline.wallMs;
    const double cpuRatio = c.measured.cpuMs / c.baseline.cpuMs;
    std::printf("%-36s %8.1f ms  bare walk %8.1f ms  ratio %.2f  (cpu %7.1f / %7.1f ms, ratio %.2f)", what,
                c.measured.wallMs, c.baseline.wallMs, ratio, c.measured.cpuMs, c.baseline.cpuMs, cpuRatio);
    if (budget) {
        std::printf("  budget %.2f: %s", *budget, ratio <= *budget ? "within" : "OVER BUDGET");
    }
    std::printf("\n");
}

// Turns a failed check into an exception that main catches, prints and turns into status 1.
void expect(bool condition, const char* what) {
    if (!condition) throw std::runtime_error(what);
}

}  // namespace

int main() {
    // mkdtemp rewrites the trailing XXXXXX in place, which needs the writable buffer of a
    // non-const string.
    std::string pattern = (fs::temp_directory_path() / "bench-scan-XXXXXX").string();
    // Fails with status 1 without a message when the temporary folder cannot be created.
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path work(pattern);
    int status = 0;
    try {
        const fs::path scanRoot = work / "案件根目录";
        const fs::path manifestFolder = work / "大案件";
        std::printf("generating %d case folders with %d files, and a %d-file folder ...\n", kYears * kCasesPerYear,
                    kYears * kCasesPerYear * kFilesPerCase, kManifestFolders * kFilesPerManifestFolder);
        generateScanTree(scanRoot);
        generateManifestTree(manifestFolder);
        std::printf("median of %d runs each, baseline and measured run alternately; the budgets apply to the\n"
                    "scan and the listing; the command lines add building the JSON records for the window\n\n",
                    kRepetitions);

        // Each baseline run checks its own count, so a walk that silently skipped files cannot
        // look faster.
        const auto walkScanTree = [&] { expect(bareWalk(scanRoot).files == 60000, "bare walk missed files"); };
        const auto walkManifestTree = [&] {
            expect(bareWalk(manifestFolder).files == 20000, "bare walk missed files");
        };

        using ScanResult = tavio::Result<tavio::scanner::ScanResult>;
        using Manifest = tavio::Result<std::vector<tavio::scanner::LocalFileManifestItem>>;
        using CommandResult = tavio::Result<nlohmann::ordered_json>;

        // 2,000 candidates means one per case folder; the scan must also report all 60,000 files
        // it saw.
        report("scan_case_root", compare<ScanResult>(walkScanTree, [&] {
                   auto result = tavio::scanner::scanRoot(scanRoot.string());
                   expect(result.ok() && result->candidates.size() == 2000 && result->scannedFiles == 60000,
                          "scan result is incomplete");
                   return result;
               }), 1.5);
        // No budget: this line only shows what the command layer adds for building JSON records.
        report("scan_case_root (command, JSON records)", compare<CommandResult>(walkScanTree, [&] {
                   auto result = tavio::commands::dispatch("scan_case_root", {{"rootPath", scanRoot.string()}});
                   expect(result.ok() && (*result)["candidates"].size() == 2000, "scan command failed");
                   return result;
               }), std::nullopt);
        report("list_case_files", compare<Manifest>(walkManifestTree, [&] {
                   auto items = tavio::scanner::listFiles(manifestFolder.string());
                   expect(items.ok() && items->size() == 20000, "manifest is incomplete");
                   return items;
               }), 1.3);
        report("list_case_files (command, JSON records)", compare<CommandResult>(walkManifestTree, [&] {
                   auto items = tavio::commands::dispatch("list_case_files", {{"sourcePath", manifestFolder.string()}});
                   expect(items.ok() && items->size() == 20000, "manifest command failed");
                   return items;
               }), std::nullopt);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-scan: %s\n", e.what());
        status = 1;
    }
    // The error-code overload never throws, and this cleanup runs after the catch, so the
    // generated tree is removed on success and on failure alike.
    std::error_code ec;
    fs::remove_all(work, ec);
    return status;
}
