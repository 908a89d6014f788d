#include "store/table_copy.h"

#include <cstddef>
#include <memory>

namespace zolvar::store {

using namespace platform::isam;

namespace {

// A buffer aligned for the record structs the driver fills.
std::unique_ptr<std::max_align_t[]> recordBuffer(const platform::RecordLayout& layout)
{
    const std::size_t n = (layout.structSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    return std::make_unique<std::max_align_t[]>(n ? n : 1);
}

} // namespace

void TableDigest::add(const platform::RecordLayout& layout, const void* record)
{
    // The fields' bytes only: the struct's padding holds whatever the buffer held before.
    std::uint64_t h = 1469598103934665603ull;
    const auto* bytes = static_cast<const unsigned char*>(record);
    for (const platform::FieldDesc& f : layout.fields) {
        for (std::size_t i = 0; i < f.width; ++i) {
            h ^= bytes[f.offset + i];
            h *= 1099511628211ull;
        }
        // A field boundary counts, so moving a byte from one field into the next shows.
        h ^= 0xff;
        h *= 1099511628211ull;
    }
    sum += h;
    ++records;
}

int digestOf(IsamFile& file, TableDigest& digest)
{
    auto buffer = recordBuffer(file.layout());
    int rc = file.setBefore(-1);
    while (rc == NoError) {
        rc = file.next(buffer.get());
        if (rc == NoError)
            digest.add(file.layout(), buffer.get());
    }
    return rc == RecordNotAvailable ? NoError : rc;
}

int copyRecords(IsamFile& from, IsamFile& to, TableDigest& read, const std::function<void(std::int64_t)>& progress,
                std::int64_t every)
{
    auto buffer = recordBuffer(from.layout());
    from.send("QUICKSCAN=on");
    int rc = to.stream();
    if (rc != NoError)
        return rc;
    rc = from.setBefore(-1);
    while (rc == NoError) {
        from.clearRecord(buffer.get());
        rc = from.next(buffer.get());
        if (rc != NoError)
            break;
        read.add(from.layout(), buffer.get());
        rc = to.add(buffer.get());
        if (rc != NoError)
            return rc;
        if (progress && every > 0 && read.records % every == 0)
            progress(read.records);
    }
    if (rc != RecordNotAvailable)
        return rc;
    return to.flush();
}

} // namespace zolvar::store
