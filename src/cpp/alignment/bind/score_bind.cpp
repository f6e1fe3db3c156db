// Python face of the alignment scores: one pair, batch scores and the Smith-Waterman top k.
#include "alignment/closed_forms.hpp"
#include "alignment/score.hpp"
#include "alignment/scores.hpp"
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

// Passed to with_token_pair for the error it raises when it cannot type the pair.
constexpr const char* unsupported_kernel_width = "unsupported kernel width";

// A pair's score: the closed forms first for linear gaps (on scores narrowed to the kernel's
// cells, which the bound keeps exact), then the kernels. The cache holds the query's profile
// from one target to the next.
template <bool Local>
std::int64_t pair_score(nb::handle query, nb::handle target, const AlignmentArgs& args,
                        QueryCache& cache) {
    const AlignmentScores<std::int64_t>& s = args.scores;
    // Item references are dropped: only the score is needed, never the items.
    const PreparedPair pair = preprocess(query, target, s, args.width, ItemReferences::dropped);
    return with_token_pair(pair, unsupported_kernel_width, [&](auto q, auto t) {
        using Cell = CellOf<typename decltype(q)::value_type>;
        // Closed forms only for linear gaps, on scores narrowed to the kernel's cells; an empty
        // result falls through to the kernels.
        if (s.linear()) {
            const Cell ma = narrow<Cell>(s.match), mi = narrow<Cell>(s.mismatch),
                       g = narrow<Cell>(s.gap_open);
            const auto closed = Local ? smith_waterman_score_closed_form(q, t, ma, mi, g)
                                      : needleman_wunsch_score_closed_form(q, t, ma, mi, g);
            if (closed)
                return *closed;
        }
        // The kernels get the full 64-bit scores and the caller's cache, and pick their own route
        // from them.
        if constexpr (Local)
            return smith_waterman_score<Cell>(q, t, s, &cache);
        else
            return needleman_wunsch_score<Cell>(q, t, s, &cache);
    });
}

// Function pointers, so scores_core, score and scores can take the local or global pair score as a
// template argument.
constexpr auto smith_waterman_pair_score = &pair_score<true>;
constexpr auto needleman_wunsch_pair_score = &pair_score<false>;

template <auto PairScore>
std::vector<std::int64_t> scores_core(nb::handle query, const TargetSnapshot& targets,
                                      const AlignmentArgs& args) {
    // One cache for every target, so the query's profile is built once per batch.
    QueryCache cache;
    return score_each_target<std::int64_t>(
        query, targets, [&](nb::handle q, nb::handle t) { return PairScore(q, t, args, cache); });
}

template <auto PairScore>
std::int64_t score(nb::handle query, nb::handle target, Score match, Score mismatch, Score gap,
                   nb::handle gap_open_score, nb::handle gap_extend_score, nb::handle width) {
    const AlignmentArgs args =
        alignment_args(match, mismatch, gap, gap_open_score, gap_extend_score, width);
    // A fresh cache for a single pair.
    QueryCache cache;
    return PairScore(query, target, args, cache);
}

template <auto PairScore>
Int64Array scores(nb::handle query, nb::handle targets, Score match, Score mismatch, Score gap,
                  nb::handle gap_open_score, nb::handle gap_extend_score, nb::handle width) {
    const AlignmentArgs args =
        alignment_args(match, mismatch, gap, gap_open_score, gap_extend_score, width);
    // The snapshot lives only through the call; the scores are exported as an int64 array, one
    // entry per target.
    return export_int64(scores_core<PairScore>(query, TargetSnapshot(targets), args));
}

// Unlike the other alignment functions, the targets are taken before width and gap scores.
nb::list smith_waterman_top_k(nb::handle query, nb::handle targets, IntArg<std::size_t> k,
                              Score match, Score mismatch, Score gap, nb::handle gap_open_score,
                              nb::handle gap_extend_score, nb::handle width) {
    // Taken before argument parsing, in the order the arguments arrive.
    const TargetSnapshot snapshot(targets);
    const AlignmentArgs args =
        alignment_args(match, mismatch, gap, gap_open_score, gap_extend_score, width);
    // Every target is scored before selection, so top_k_int64 ranks the whole batch.
    const std::vector<std::int64_t> scores =
        scores_core<smith_waterman_pair_score>(query, snapshot, args);
    // Higher scores rank first; the snapshot's items are what the returned list holds.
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
    // Bound by hand so k can sit after targets with its own default of 5; the other defaults are
    // match 2, mismatch -1, gap -1, and None for gap_open, gap_extend and width.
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
