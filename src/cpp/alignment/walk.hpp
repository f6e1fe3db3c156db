// The walk back through a direction matrix (directions.hpp), shared by both gap models, the paths
// and the CIGARs: the same bytes give the same operations whatever stores them and whatever
// collects the operations.
#pragma once

#include "alignment/directions.hpp"

#include <cstdint>
#include <type_traits>

namespace quendal_seqs::backend_generic::detail {

// From (i, j) in state H back to the alignment's start, end first; on return (i, j) is that
// start. A gap run goes on while its extension bit says the state was extended, and leaves in
// state H where the gap was opened; linear bytes carry no extension bits, so each of their gap
// steps goes back to H's code. byte(i, j) is the direction byte of a cell i, j >= 1; at the
// border a global walk turns what is left into one gap, a local one stops. same(i, j): whether
// query token i equals target token j. sink(op) takes each operation.
// A byte function of a signed result may decline a cell (a band's outside) by a negative value:
// the walk then ends there and returns false, as it does where a global walk meets a stop. An
// unsigned one is never tested, so a full matrix's walk pays nothing for it.
template <bool Local, class Byte, class Same, class Sink>
bool walk_directions(std::uint64_t& i, std::uint64_t& j, Byte&& byte, Same&& same, Sink&& sink) {
    constexpr bool may_decline =
        std::is_signed_v<std::invoke_result_t<Byte&, std::uint64_t, std::uint64_t>>;
    while (i != 0 || j != 0) {
        if (i == 0 || j == 0) {
            if constexpr (!Local) {
                for (; i != 0; --i)
                    sink('D');
                for (; j != 0; --j)
                    sink('I');
            }
            return true;
        }
        const auto first = byte(i, j);
        if constexpr (may_decline)
            if (first < 0)
                return false;
        const std::uint8_t code = static_cast<std::uint8_t>(first) & dir_code_mask;
        if (code == dir_stop)
            return Local;
        if (code == dir_diagonal) {
            sink(same(i, j) ? '=' : 'X');
            --i;
            --j;
        } else if (code == dir_vertical) {
            for (bool extended = true; extended && i != 0;) {
                const auto b = byte(i, j);
                if constexpr (may_decline)
                    if (b < 0)
                        return false;
                extended = (b & dir_vert_extend) != 0;
                sink('D');
                --i;
            }
        } else {
            for (bool extended = true; extended && j != 0;) {
                const auto b = byte(i, j);
                if constexpr (may_decline)
                    if (b < 0)
                        return false;
                extended = (b & dir_horz_extend) != 0;
                sink('I');
                --j;
            }
        }
    }
    return true;
}

} // namespace quendal_seqs::backend_generic::detail
