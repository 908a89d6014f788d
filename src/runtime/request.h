#pragma once

// How a list calls a form, and how a caller opens a list to pick a record: every window is
// called with a request and ends with a response.

namespace zolvar::runtime {

enum class Request { None = 0, Insert = 1, Change = 2, Delete = 3, Select = 4 };
enum class Response { Completed = 1, Cancelled = 2 };

} // namespace zolvar::runtime
