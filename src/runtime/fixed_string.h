#pragma once

// STRING(n) of the record layouts: n bytes of Windows-1251 text, blank-padded on the right.
// A longer text is cut to n when stored; trailing blanks never take part in comparisons or
// display, so "abc" and "abc  " are the same value.

#include "platform/codepage.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace zolvar::runtime {

/** The text without trailing blanks. */
inline std::string_view clip(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return s.substr(0, n);
}

template <std::size_t N>
struct FixedString {
    static_assert(N > 0);
    char m_bytes[N];

    FixedString() { clear(); }
    FixedString(std::string_view cp1251) { assign(cp1251); }

    static constexpr std::size_t capacity() { return N; }

    void clear() { std::memset(m_bytes, ' ', N); }

    /** Store Windows-1251 text: cut to N, blank-padded. */
    void assign(std::string_view s)
    {
        const std::size_t n = std::min(N, s.size());
        std::memcpy(m_bytes, s.data(), n);
        std::memset(m_bytes + n, ' ', N - n);
    }
    FixedString& operator=(std::string_view s)
    {
        assign(s);
        return *this;
    }
    FixedString& operator=(const std::string& s)
    {
        assign(s);
        return *this;
    }
    FixedString& operator=(const char* s)
    {
        assign(std::string_view(s));
        return *this;
    }

    /** Store UTF-8 text (from a window, a file format, a test). */
    void setUtf8(std::string_view utf8) { assign(platform::cp1251::fromUtf8(utf8)); }

    /** All N bytes, trailing blanks included. */
    std::string_view raw() const { return {m_bytes, N}; }
    /** The value: the text without trailing blanks. */
    std::string_view view() const { return clip(raw()); }
    std::string str() const { return std::string(view()); }
    std::string utf8() const { return platform::cp1251::toUtf8(view()); }
    bool empty() const { return view().empty(); }

    char& operator[](std::size_t i) { return m_bytes[i]; }
    char operator[](std::size_t i) const { return m_bytes[i]; }

    friend bool operator==(const FixedString& a, const FixedString& b) { return a.view() == b.view(); }
    friend bool operator==(const FixedString& a, std::string_view b) { return a.view() == clip(b); }
};

} // namespace zolvar::runtime
