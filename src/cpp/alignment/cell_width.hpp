// Score-cell widths of the alignment kernels. The width is chosen once, before a kernel runs,
// from the score bound; the kernels never test for overflow.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

namespace quendal_seqs::backend_generic {

// Calls f(std::type_identity<Cell>{}) for a width of 8, 16, 32 or 64 bits; any other width is a
// caller bug (widths come from choose_width).
template <class F>
decltype(auto) with_cell_type(unsigned width, F&& f) {
    switch (width) {
    case 8: return f(std::type_identity<std::int8_t>{});
    case 16: return f(std::type_identity<std::int16_t>{});
    case 32: return f(std::type_identity<std::int32_t>{});
    default: return f(std::type_identity<std::int64_t>{});
    }
}

// Scores narrowed to the cell type keep their low bits; the score bound makes this exact.
template <class Cell>
Cell narrow(std::int64_t v) {
    return static_cast<Cell>(v);
}

} // namespace quendal_seqs::backend_generic
