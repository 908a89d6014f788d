#pragma once

// The working directory most benchmarks start from: a fresh folder under the temp directory
// with the year 2026 open in a store, removed again when the benchmark program ends.

#include "platform/isam/isam_error.h"
#include "store/data_store.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace zolvar::bench {

struct BenchStore {
    std::filesystem::path dir;
    store::RecordingMessageSink sink;
    store::SilentWaitNotice wait;
    std::unique_ptr<store::DataStore> store;

    /** `name` goes into the folder's name ("zolvar-NAME-XXXXXX"). */
    explicit BenchStore(const char* name)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / ("zolvar-" + std::string(name) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        dir = pattern;
        store = std::make_unique<store::DataStore>(dir, sink, wait);
        store->loadSettings();
        store->setYear(2026);
    }
    ~BenchStore()
    {
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

    /** Host path of a table file of the year. */
    std::string file(const char* name) const { return (dir / "DATA2026" / name).string(); }

    /** A benchmark's set-up cannot go on after a failed write. */
    static void check(int rc)
    {
        if (rc != platform::isam::NoError)
            std::abort();
    }
};

} // namespace zolvar::bench
