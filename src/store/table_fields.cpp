/*
 * Keeps the tables registered by the layer's open and answers a filter's full field name. The part
 * before the colon is matched, ignoring ASCII case, against each table's prefix. The name is then
 * bound through that table's layout and live buffer. Tables are kept once per label.
 */
#include "store/table_fields.h"

#include "runtime/expr/resolvers.h"
#include "store/table.h"

namespace zolvar::store {

void TableFields::add(const TableBase& table)
{
    if (!knows(table.label()))
        m_tables.push_back(&table);
}

bool TableFields::knows(std::string_view label) const
{
    for (const TableBase* t : m_tables)
        if (t->label() == label)
            return true;
    return false;
}

std::optional<runtime::expr::Binding> TableFields::resolve(std::string_view name) const
{
    const auto colon = name.find(':');
    // No colon, or "::" at the first colon, is not a table field name.
    if (colon == std::string_view::npos || name.substr(colon).starts_with("::"))
        return std::nullopt;
    const std::string_view prefix = name.substr(0, colon);
    for (const TableBase* t : m_tables)
        if (platform::equalsNoCaseAscii(t->layout().prefix, prefix))
            return runtime::expr::RecordResolver(t->layout(), t->buffer()).resolve(name);
    return std::nullopt;
}

} // namespace zolvar::store
