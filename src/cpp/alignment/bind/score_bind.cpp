// Python face of the alignment scores: one pair, batch scores and the Smith-Waterman top k.
#include "alignment/affine.hpp"
#include "alignment/cell_width.hpp"
#include "alignment/closed_forms.hpp"
#include "alignment/linear.hpp"
#include "edit_distance/bind/top_k.hpp"
#include "module/alignment_args.hpp"
#include "module/batch.hpp"
#include "module/numpy_export.hpp"
#include "module/preprocess.hpp"
#include "module/registrations.hpp"

#include <type_traits>
#include <variant>

namespace nb = nanobind;

namespace quendal_seqs::backend_generic {

namespace {

using Score = IntArg<std::int64_t>;

constexpr const char* unsupported_kernel_width = "unsupported kernel width";

// The gap score serves as both gap scores, so the bound counts it once.
std::int64_t smith_waterman_linear_pair_score(nb::handle query, nb::handle target,
                                              std::int64_t match, std::int64_t mismatch,
                                              std::int64_t gap, std::uint32_t width,
                                              QueryCache& cache) {
    const PreparedPair pair = preprocess(query, target, {match, mismatch, gap, gap}, width);
    return with_token_pair(pair, unsupported_kernel_width, [&](auto q, auto t) {
        using Cell = cell_of<decltype(q)>;
        const Cell ma = narrow<Cell>(match), mi = narrow<Cell>(mismatch), g = narrow<Cell>(gap);
        if (const auto closed = smith_waterman_score_closed_form(q, t, ma, mi, g))
            return *closed;
        return smith_waterman_linear_score(q, t, ma, mi, g, &cache);
    });
}

// The cache holds the query's profile from one target to the next.
std::int64_t smith_waterman_pair_score(nb::handle query, nb::handle target,
                                       const AlignmentArgs& args, QueryCache& cache) {
    const AlignmentScores<std::int64_t>& s = args.scores;
    if (s.linear())
        return smith_waterman_linear_pair_score(query, target, s.match, s.mismatch, s.gap_open,
                                                args.width, cache);
    const PreparedPair pair = preprocess(query, target, s, args.width);
    return with_token_pair(pair, unsupported_kernel_width, [&](auto q, auto t) {
        return smith_waterman_affine_score<cell_of<decltype(q)>>(q, t, s, &cache);
    });
}

std::int64_t needleman_wunsch_pair_score(nb::handle query, nb::handle target,
                                         const AlignmentArgs& args, QueryCache& cache) {
    const AlignmentScores<std::int64_t>& s = args.scores;
    const PreparedPair pair = preprocess(query, target, s, args.width);
    if (!s.linear())
        return with_token_pair(pair, unsupported_kernel_width, [&](auto q, auto t) {
            return needleman_wunsch_affine_score<cell_of<decltype(q)>>(q, t, s, &cache);
        });
    return with_token_pair(pair, unsupported_kernel_width, [&](auto q, auto t) {
        using Cell = cell_of<decltype(q)>;
        const Cell ma = narrow<Cell>(s.match), mi = narrow<Cell>(s.mismatch),
                   g = narrow<Cell>(s.gap_open);
        if (const auto closed = needleman_wunsch_score_closed_form(q, t, ma, mi, g))
            return *closed;
        return needleman_wunsch_linear_score(q, t, ma, mi, g, &cache);
    });
}

template <auto PairScore>
std::vector<std::int64_t> scores_core(nb::handle query, const TargetSnapshot& targets,
                                      const AlignmentArgs& args) {
    QueryCache cache;
    return score_each_target<std::int64_t>(
        query, targets, [&](nb::handle q, nb::handle t) { return PairScore(q, t, args, cache); });
}

template <auto PairScore>
std::int64_t score(nb::handle query, nb::handle target, Score match, Score mismatch, Score gap,
                   nb::handle gap_open_score, nb::handle gap_extend_score, nb::handle width) {
    const AlignmentArgs args =
        alignment_args(match, mismatch, gap, gap_open_score, gap_extend_score, width);
    QueryCache cache;
    return PairScore(query, target, args, cache);
}

template <auto PairScore>
Int64Array scores(nb::handle query, nb::handle targets, Score match, Score mismatch, Score gap,
                  nb::handle gap_open_score, nb::handle gap_extend_score, nb::handle width) {
    const AlignmentArgs args =
        alignment_args(match, mismatch, gap, gap_open_score, gap_extend_score, width);
    return export_int64(scores_core<PairScore>(query, TargetSnapshot(targets), args));
}

// Unlike the other alignment functions, the targets are taken before width and gap scores.
nb::list smith_waterman_top_k(nb::handle query, nb::handle targets, IntArg<std::size_t> k,
                              Score match, Score mismatch, Score gap, nb::handle gap_open_score,
                              nb::handle gap_extend_score, nb::handle width) {
    const TargetSnapshot snapshot(targets);
    const AlignmentArgs args =
        alignment_args(match, mismatch, gap, gap_open_score, gap_extend_score, width);
    const std::vector<std::int64_t> scores =
        scores_core<smith_waterman_pair_score>(query, snapshot, args);
    return top_k_int64(snapshot.items(), scores, k, /*higher_is_better=*/true);
}

} // namespace

void def_smith_waterman_score(nb::module_& m) {
    def_alignment_function(m, "smith_waterman_score", &score<smith_waterman_pair_score>);
}
void def_smith_waterman_scores(nb::module_& m) {
    def_alignment_function(m, "smith_waterman_scores", &scores<smith_waterman_pair_score>,
                           "targets");
}
void def_smith_waterman_top_k(nb::module_& m) {
    using namespace nb::literals;
    m.def("smith_waterman_top_k", &smith_waterman_top_k, "query"_a, "targets"_a, nb::kw_only(),
          "k"_a = 5, "match_score"_a = 2, "mismatch_score"_a = -1, "gap_score"_a = -1,
          "gap_open_score"_a = nb::none(), "gap_extend_score"_a = nb::none(),
          "width"_a = nb::none());
}
void def_needleman_wunsch_score(nb::module_& m) {
    def_alignment_function(m, "needleman_wunsch_score", &score<needleman_wunsch_pair_score>);
}
void def_needleman_wunsch_scores(nb::module_& m) {
    def_alignment_function(m, "needleman_wunsch_scores", &scores<needleman_wunsch_pair_score>,
                           "targets");
}

} // namespace quendal_seqs::backend_generic
