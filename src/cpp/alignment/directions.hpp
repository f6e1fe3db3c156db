// The direction byte of one alignment cell, shared by every full-matrix fill and walk.
//
//   bits 0-1  where H came from: 0 stop (local: the best is <= 0, which ends the alignment),
//             1 diagonal, 2 vertical ("D": Vert, the query token against a gap; linear: the cell
//             above), 3 horizontal ("I": Horz, the target token against a gap; linear: the cell
//             to the left)
//   bit 2     affine only: Vert came by extending Vert of the cell above (a tie with opening, two
//             minus infinities included, counts as extension)
//   bit 3     affine only: Horz came by extending Horz of the cell to the left, likewise
//   bits 4-7  unused, 0
//
// A byte holding both extension bits and the horizontal code is 15: every byte fits a nibble, and
// 3 OR any code is 3, so a winning horizontal candidate needs no blend.
#pragma once

#include <cstdint>

namespace quendal_seqs::backend_generic::detail {

inline constexpr std::uint8_t dir_stop = 0, dir_diagonal = 1, dir_vertical = 2, dir_horizontal = 3,
                              dir_code_mask = 3, dir_vert_extend = 4, dir_horz_extend = 8;

} // namespace quendal_seqs::backend_generic::detail
