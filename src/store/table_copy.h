#pragma once

// Copying a table's records from one file to another, whatever engine each is on, and the
// digest that tells whether two tables hold the same records: what moving a working
// directory's years onto a server (and back) is made of.

#include "platform/isam/isam_file.h"
#include "platform/record_layout.h"

#include <cstdint>
#include <functional>

namespace zolvar::store {

/** The record count and an order-independent digest of a table's record images: FNV-1a (64
 *  bits) over the bytes of every field of a record, summed over the records. Two tables with
 *  the same records in any order have equal digests; the engines may number them differently. */
struct TableDigest {
    std::int64_t records = 0;
    std::uint64_t sum = 0;

    void add(const platform::RecordLayout& layout, const void* record);
    bool operator==(const TableDigest&) const = default;
};

/** Read every record of an open file in file order into `digest`. NoError, or the driver's code
 *  (lastError() of the file says more). */
int digestOf(platform::isam::IsamFile& file, TableDigest& digest);

/**
 * Add every record of `from` to `to` (both open, same layout), in file order, in the driver's
 * streamed batches, and fold each record read into `read`. `progress` is called with the count
 * every `every` records. NoError, or the code of the first failure (the source's when reading
 * failed, the target's when writing did); what the target holds then is to be thrown away.
 */
int copyRecords(platform::isam::IsamFile& from, platform::isam::IsamFile& to, TableDigest& read,
                const std::function<void(std::int64_t)>& progress = {}, std::int64_t every = 50000);

} // namespace zolvar::store
