// The walk back through a linear-gap direction matrix (directions.hpp), shared by the paths and
// the CIGARs: the same codes give the same operations whatever stores them and whatever collects
// the operations.
#pragma once

#include "alignment/directions.hpp"

#include <cstdint>

namespace quendal_seqs::backend_generic::detail {

// From (i, j) back to the alignment's start, end first; on return (i, j) is that start. code(i,
// j) is the direction code of a cell i, j >= 1; the borders are implied: a local walk stops there,
// a global one turns row 0 into "I" and column 0 into "D" steps. same(i, j): whether query token
// i equals target token j. sink(op) takes each operation.
template <bool Local, class Code, class Same, class Sink>
void walk_linear(std::uint64_t& i, std::uint64_t& j, Code&& code, Same&& same, Sink&& sink) {
    while (i != 0 || j != 0) {
        const std::uint8_t c = i == 0   ? (Local ? dir_stop : dir_horizontal)
                               : j == 0 ? (Local ? dir_stop : dir_vertical)
                                        : code(i, j);
        if (c == dir_stop)
            return;
        if (c == dir_diagonal) {
            sink(same(i, j) ? '=' : 'X');
            --i;
            --j;
        } else if (c == dir_vertical) {
            sink('D');
            --i;
        } else {
            sink('I');
            --j;
        }
    }
}

} // namespace quendal_seqs::backend_generic::detail
