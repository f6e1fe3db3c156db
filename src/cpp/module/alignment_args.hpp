// The six score arguments shared by every alignment function, registered and converted once.
#pragma once

#include "alignment/scores.hpp"
#include "module/casts.hpp"
#include "module/errors.hpp"
#include "module/preprocess.hpp"

#include <nanobind/nanobind.h>

namespace quendal_seqs::backend_generic {

struct AlignmentArgs {
    AlignmentScores<std::int64_t> scores;
    std::uint32_t width; // 0 = automatic
};

// Conversion order: match, mismatch and gap by the typed casts (done by nanobind before the
// call), then width, then gap_open_score, then gap_extend_score; all before any input is read.
inline AlignmentArgs alignment_args(std::int64_t match, std::int64_t mismatch, std::int64_t gap,
                                    nanobind::handle gap_open_score,
                                    nanobind::handle gap_extend_score, nanobind::handle width) {
    const std::uint32_t w = width_from(width);
    const GapScores gaps = resolve_gap_scores(gap, gap_open_score, gap_extend_score);
    return {{match, mismatch, gaps.open, gaps.extend}, w};
}

// Registers `fn(query, <second>, match, mismatch, gap, gap_open, gap_extend, width)` with the
// keyword-only score block and its defaults.
template <class F>
void def_alignment_function(nanobind::module_& m, const char* name, F&& fn,
                            const char* second = "target") {
    using namespace nanobind::literals;
    m.def(name, std::forward<F>(fn), nanobind::arg("query"), nanobind::arg(second),
          nanobind::kw_only(), "match_score"_a = 2, "mismatch_score"_a = -1, "gap_score"_a = -1,
          "gap_open_score"_a = nanobind::none(), "gap_extend_score"_a = nanobind::none(),
          "width"_a = nanobind::none());
}

} // namespace quendal_seqs::backend_generic
