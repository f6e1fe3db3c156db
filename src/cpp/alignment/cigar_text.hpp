// CIGAR text from an operation string: each maximal run of one letter as its decimal length
// (written also when it is 1), then the letter.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quendal_seqs::backend_generic {

namespace detail {

// "00" "01" ... "99": two digits per lookup.
inline constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> t{};
    for (int v = 0; v < 100; ++v) {
        t[static_cast<std::size_t>(2 * v)] = static_cast<char>('0' + v / 10);
        t[static_cast<std::size_t>(2 * v + 1)] = static_cast<char>('0' + v % 10);
    }
    return t;
}();

inline void append_decimal(std::string& out, std::uint64_t v) {
    char buffer[20]; // 2^64 - 1 has 20 digits
    std::size_t pos = sizeof buffer;
    while (v >= 100) {
        const std::size_t pair = static_cast<std::size_t>(v % 100) * 2;
        v /= 100;
        buffer[--pos] = digit_pairs[pair + 1];
        buffer[--pos] = digit_pairs[pair];
    }
    if (v >= 10) {
        const std::size_t pair = static_cast<std::size_t>(v) * 2;
        buffer[--pos] = digit_pairs[pair + 1];
        buffer[--pos] = digit_pairs[pair];
    } else {
        buffer[--pos] = static_cast<char>('0' + v);
    }
    out.append(buffer + pos, sizeof buffer - pos);
}

} // namespace detail

inline std::string cigar_from_ops(std::string_view ops) {
    std::string out;
    if (ops.empty())
        return out;
    out.reserve(ops.size());
    std::size_t run_start = 0;
    for (std::size_t p = 1; p <= ops.size(); ++p) {
        if (p < ops.size() && ops[p] == ops[run_start])
            continue;
        detail::append_decimal(out, p - run_start);
        out.push_back(ops[run_start]);
        run_start = p;
    }
    return out;
}

} // namespace quendal_seqs::backend_generic
