// Score-cell widths of the alignment kernels. The width is chosen once, before a kernel runs,
// from the score bound; the kernels never test for overflow.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

namespace quendal_seqs::backend_generic {

// Scores narrowed to the cell type keep their low bits; the score bound makes this exact.
template <class Cell>
Cell narrow(std::int64_t v) {
    return static_cast<Cell>(v);
}

} // namespace quendal_seqs::backend_generic
