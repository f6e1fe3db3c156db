// The walk back through a direction matrix (directions.hpp), shared by both gap models, the paths
// and the CIGARs: the same bytes give the same operations whatever stores them and whatever
// collects the operations.
#pragma once

#include "alignment/directions.hpp"

#include <cstdint>

namespace quendal_seqs::backend_generic::detail {

// From (i, j) in state H back to the alignment's start, end first; on return (i, j) is that
// start. A gap run goes on while its extension bit says the state was extended, and leaves in
// state H where the gap was opened; linear bytes carry no extension bits, so each of their gap
// steps goes back to H's code. byte(i, j) is the direction byte of a cell i, j >= 1; at the
// border a global walk turns what is left into one gap, a local one stops. same(i, j): whether
// query token i equals target token j. sink(op) takes each operation.
template <bool Local, class Byte, class Same, class Sink>
void walk_directions(std::uint64_t& i, std::uint64_t& j, Byte&& byte, Same&& same, Sink&& sink) {
    while (i != 0 || j != 0) {
        if (i == 0 || j == 0) {
            if constexpr (!Local) {
                for (; i != 0; --i)
                    sink('D');
                for (; j != 0; --j)
                    sink('I');
            }
            return;
        }
        const std::uint8_t code = byte(i, j) & dir_code_mask;
        if (code == dir_stop)
            return;
        if (code == dir_diagonal) {
            sink(same(i, j) ? '=' : 'X');
            --i;
            --j;
        } else if (code == dir_vertical) {
            for (bool extended = true; extended && i != 0;) {
                extended = (byte(i, j) & dir_vert_extend) != 0;
                sink('D');
                --i;
            }
        } else {
            for (bool extended = true; extended && j != 0;) {
                extended = (byte(i, j) & dir_horz_extend) != 0;
                sink('I');
                --j;
            }
        }
    }
}

} // namespace quendal_seqs::backend_generic::detail
