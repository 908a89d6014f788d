#pragma once

// Why a filter expression did not compile.

#include <cstddef>
#include <string>

namespace zolvar::runtime::expr {

struct CompileError {
    /** English text that names the place, e.g. "unknown name 'GLO:Foo' at 12". */
    std::string message;
    /** 1-based byte position of the offending token in the expression text. */
    std::size_t position = 0;
};

} // namespace zolvar::runtime::expr
