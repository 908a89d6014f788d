/*
 * Implements three NameResolvers. RecordResolver maps the field names of a layout to addresses
 * inside one record buffer. NamedValues keeps its own list of bindings. ResolverChain asks other
 * resolvers in order. Each lookup is a linear scan that compares names without ASCII letter case,
 * and the first match wins.
 */
#include "runtime/expr/resolvers.h"

#include <algorithm>
#include <stdexcept>

namespace zolvar::runtime::expr {

NameResolver::~NameResolver() = default;

RecordResolver::RecordResolver(const platform::RecordLayout& layout, const void* record)
    : m_layout(layout)
    , m_record(static_cast<const unsigned char*>(record))
{
}

// The binding points at the record base plus the field's offset, with the layout's type and width.
std::optional<Binding> RecordResolver::resolve(std::string_view name) const
{
    for (const platform::FieldDesc& field : m_layout.fields) {
        if (platform::equalsNoCaseAscii(field.name, name))
            return Binding{field.type, m_record + field.offset, field.width};
    }
    return std::nullopt;
}

void NamedValues::add(std::string_view name, const bool* value)
{
    static_assert(sizeof(bool) == 1, "a flag is read as one byte");
    add(name, {platform::FieldType::Byte, value, 1});
}

void NamedValues::add(std::string_view name, Binding binding)
{
    // Refuses a binding that could not be read, throwing std::invalid_argument before anything is
    // stored.
    if (binding.address == nullptr)
        throw std::invalid_argument("a named value needs an address");
    if (binding.type == platform::FieldType::String && binding.width == 0)
        throw std::invalid_argument("a text value needs a width");
    // A name already present, in any letter case, gets its binding replaced and keeps its place in
    // the list.
    for (Entry& entry : m_entries) {
        if (platform::equalsNoCaseAscii(entry.name, name)) {
            entry.binding = binding;
            return;
        }
    }
    m_entries.push_back({std::string(name), binding});
}

void NamedValues::remove(std::string_view name)
{
    std::erase_if(m_entries, [name](const Entry& e) { return platform::equalsNoCaseAscii(e.name, name); });
}

std::optional<Binding> NamedValues::resolve(std::string_view name) const
{
    for (const Entry& entry : m_entries) {
        if (platform::equalsNoCaseAscii(entry.name, name))
            return entry.binding;
    }
    return std::nullopt;
}

ResolverChain::ResolverChain(std::initializer_list<const NameResolver*> resolvers)
    : m_resolvers(resolvers)
{
}

std::optional<Binding> ResolverChain::resolve(std::string_view name) const
{
    for (const NameResolver* resolver : m_resolvers) {
        // Null entries, possible through the initializer-list constructor, are skipped.
        if (resolver == nullptr)
            continue;
        if (auto binding = resolver->resolve(name))
            return binding;
    }
    return std::nullopt;
}

} // namespace zolvar::runtime::expr
