#pragma once

// Ready-made name resolvers: the fields of one record buffer, a table of named values the
// program keeps (GLO: and LOC: values, values bound to the highlighted row of a list), and a
// chain that asks several resolvers in turn.

#include "runtime/expr/binding.h"
#include "runtime/fixed_string.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace zolvar::runtime::expr {

/**
 * The fields of one record buffer under their full names ("VIN:SKLAD", any letter case).
 * Only full names resolve: a bare "NAME" or "NUMBER" in a filter is a program value, never a
 * field of whichever table happens to be first in a chain.
 */
class RecordResolver : public NameResolver {
public:
    /** `record` is the buffer described by `layout` (the record struct); it must outlive the resolver's expressions. */
    RecordResolver(const platform::RecordLayout& layout, const void* record);

    /** Shorthand for a record struct of the catalogue (anything with a static layout()). */
    template <class Record>
    explicit RecordResolver(const Record& record)
        : RecordResolver(Record::layout(), &record)
    {
    }

    std::optional<Binding> resolve(std::string_view name) const override;

private:
    const platform::RecordLayout& m_layout;
    const unsigned char* m_record;
};

/**
 * Named values registered with the address they live at. Registering a name again replaces the
 * earlier binding (names compared without letter case). The values themselves are not copied:
 * an expression reads them at each evaluation.
 */
class NamedValues : public NameResolver {
public:
    void add(std::string_view name, const double* value) { add(name, {platform::FieldType::Real, value, 8}); }
    void add(std::string_view name, const std::int32_t* value) { add(name, {platform::FieldType::Long, value, 4}); }
    void add(std::string_view name, const std::int16_t* value) { add(name, {platform::FieldType::Short, value, 2}); }
    void add(std::string_view name, const std::uint8_t* value) { add(name, {platform::FieldType::Byte, value, 1}); }
    /** A flag reads as 1 or 0. */
    void add(std::string_view name, const bool* value);
    template <std::size_t N>
    void add(std::string_view name, const FixedString<N>* value)
    {
        static_assert(N <= 0xFFFF);
        add(name, {platform::FieldType::String, value->m_bytes, static_cast<std::uint16_t>(N)});
    }
    /** Any binding; a String binding needs a width of at least 1. */
    void add(std::string_view name, Binding binding);

    /** Forget a name; nothing happens when it is not registered. */
    void remove(std::string_view name);

    std::optional<Binding> resolve(std::string_view name) const override;

private:
    struct Entry {
        std::string name;
        Binding binding;
    };
    std::vector<Entry> m_entries;
};

/** Asks its resolvers in order; the first one that knows a name wins. Does not own them. */
class ResolverChain : public NameResolver {
public:
    ResolverChain() = default;
    ResolverChain(std::initializer_list<const NameResolver*> resolvers);

    void append(const NameResolver& resolver) { m_resolvers.push_back(&resolver); }

    std::optional<Binding> resolve(std::string_view name) const override;

private:
    std::vector<const NameResolver*> m_resolvers;
};

} // namespace zolvar::runtime::expr
