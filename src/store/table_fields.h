#pragma once

// The fields of the tables opened through the layer, by their full names ("VIN:SKLAD"), for
// the filter expressions stored as text. A table's fields become known when it is first opened
// and stay known: the record buffers never move, so a compiled filter may keep its bindings.

#include "runtime/expr/binding.h"

#include <string_view>
#include <vector>

namespace zolvar::store {

class TableBase;

class TableFields : public runtime::expr::NameResolver {
public:
    /** Make a table's fields resolvable (done by the layer's open; repeating it is harmless). */
    void add(const TableBase& table);
    bool knows(std::string_view label) const;

    std::optional<runtime::expr::Binding> resolve(std::string_view name) const override;

private:
    std::vector<const TableBase*> m_tables;
};

} // namespace zolvar::store
