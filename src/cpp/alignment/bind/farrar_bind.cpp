// Smith-Waterman scores over the symbol channel, and the prepared form that keeps one pair's
// channel. The codes keep token equality, so every score equals smith_waterman_score's.
#include "alignment/closed_forms.hpp"
#include "alignment/score.hpp"
#include "alignment/scores.hpp"
#include "farrar_preprocess.hpp"
#include "module/alignment_args.hpp"
#include "module/batch.hpp"
#include "module/numpy_export.hpp"
#include "module/registrations.hpp"

namespace nb = nanobind;
using namespace nb::literals;

namespace quendal_seqs::backend_generic {

namespace detail {
// A prepared Smith-Waterman score: the pair's symbol channel and its linear-gap scores. Copies
// duplicate both code arrays; moves take them (nanobind builds the class's hooks from these).
struct PreparedFarrarScore {
    // The pair's symbol codes (query_symbols, target_symbols) and score_width, the cell width the
    // score core dispatches on.
    FarrarPreprocessed channel;
    // Value-initialized, so a default-constructed record holds zero scores; prepare writes it only
    // after the linearity check, and the prepared score reads only match, mismatch and gap_open.
    AlignmentScores<std::int64_t> scores{}; // linear: gap_open == gap_extend

    PreparedFarrarScore() = default;
    PreparedFarrarScore(const PreparedFarrarScore&) = default;
    // The noexcept moves let containers and the binding move a record's code arrays instead of
    // copying them.
    PreparedFarrarScore(PreparedFarrarScore&&) noexcept = default;
    PreparedFarrarScore& operator=(const PreparedFarrarScore&) = default;
    PreparedFarrarScore& operator=(PreparedFarrarScore&&) noexcept = default;
    ~PreparedFarrarScore() = default;
};
} // namespace detail

namespace {

using Score = IntArg<std::int64_t>;
using detail::PreparedFarrarScore;

// Declared [[noreturn]], so raise_value_error must throw; prepare relies on that to stop after a
// failed linearity check.
[[noreturn]] void raise_farrar_needs_linear_gaps() {
    raise_value_error("prepared Farrar scoring currently requires linear gaps; gap_open_score and "
                      "gap_extend_score must match");
}

// The closed forms take the scores whole (the 64-bit rules); the kernel runs in cells of the
// channel's width, which the score bound keeps exact.
std::int64_t smith_waterman_farrar_score_core(const FarrarPreprocessed& record, std::int64_t match,
                                              std::int64_t mismatch, std::int64_t gap,
                                              QueryCache* cache = nullptr) {
    // Views over the record's code vectors; the record outlives both spans for the whole call.
    const std::span<const std::uint8_t> q(record.query_symbols), t(record.target_symbols);
    // The closed form gets the full 64-bit scores and answers only the score shapes it covers; an
    // empty optional falls through to the kernel.
    if (const auto closed = smith_waterman_score_closed_form(q, t, match, mismatch, gap))
        return *closed;
    // with_cell_type calls the lambda with a tag for the recorded width's cell type and raises
    // with the message for a width it does not know; the single gap fills both gap_open and
    // gap_extend, so the kernel sees linear gaps.
    return with_cell_type(record.score_width, "unsupported Farrar score width", [&](auto type) {
        return smith_waterman_score<typename decltype(type)::type>(
            q, t, AlignmentScores<std::int64_t>{match, mismatch, gap, gap}, cache);
    });
}

// The cache holds the query's profile from one target to the next.
std::int64_t farrar_pair_score(nb::handle query, nb::handle target, const AlignmentArgs& args,
                               QueryCache& cache) {
    // args.scores holds the 64-bit scores as parsed.
    const AlignmentScores<std::int64_t>& s = args.scores;
    // Each pair is preprocessed on its own, so in a batch every target gets its own record and
    // cell width.
    const FarrarPreprocessed record = farrar_preprocess_pair(query, target, s, args.width);
    // Only linear gaps can use the core, because it rebuilds the scores from one gap value.
    if (s.linear())
        return smith_waterman_farrar_score_core(record, s.match, s.mismatch, s.gap_open, &cache);
    // Affine gaps skip the closed forms and pass s whole, so gap_open and gap_extend stay
    // distinct; the shared cache still carries the query profile.
    return with_cell_type(record.score_width, "unsupported Farrar score width", [&](auto type) {
        return smith_waterman_score<typename decltype(type)::type>(
            std::span<const std::uint8_t>(record.query_symbols),
            std::span<const std::uint8_t>(record.target_symbols), s, &cache);
    });
}

// A fresh cache per call: one target needs the query profile at most once.
std::int64_t smith_waterman_farrar_score(nb::handle query, nb::handle target, Score match,
                                         Score mismatch, Score gap, nb::handle gap_open_score,
                                         nb::handle gap_extend_score, nb::handle width) {
    QueryCache cache;
    return farrar_pair_score(
        query, target,
        alignment_args(match, mismatch, gap, gap_open_score, gap_extend_score, width), cache);
}

Int64Array smith_waterman_farrar_scores(nb::handle query, nb::handle targets, Score match,
                                        Score mismatch, Score gap, nb::handle gap_open_score,
                                        nb::handle gap_extend_score, nb::handle width) {
    // Arguments are parsed once, before any target is read, so bad scores raise before scoring
    // starts.
    const AlignmentArgs args =
        alignment_args(match, mismatch, gap, gap_open_score, gap_extend_score, width);
    // score_each_target walks the snapshot, calling the lambda once per target; the one cache
    // shared by those calls keeps the query's profile from target to target.
    const TargetSnapshot snapshot(targets);
    QueryCache cache;
    return export_int64(
        score_each_target<std::int64_t>(query, snapshot, [&](nb::handle q, nb::handle t) {
            return farrar_pair_score(q, t, args, cache);
        }));
}

// Rejects affine gaps before preprocessing, so every prepared record has gap_open == gap_extend,
// which the prepared score relies on when it passes gap_open as the only gap.
PreparedFarrarScore prepare_smith_waterman_farrar_score(nb::handle query, nb::handle target,
                                                        Score match, Score mismatch, Score gap,
                                                        nb::handle gap_open_score,
                                                        nb::handle gap_extend_score,
                                                        nb::handle width) {
    const AlignmentArgs args =
        alignment_args(match, mismatch, gap, gap_open_score, gap_extend_score, width);
    const AlignmentScores<std::int64_t>& s = args.scores;
    if (!s.linear())
        raise_farrar_needs_linear_gaps();
    PreparedFarrarScore prepared;
    // Same preprocessing and width as farrar_pair_score, so the prepared score equals the
    // unprepared score for this pair.
    prepared.channel = farrar_preprocess_pair(query, target, s, args.width);
    prepared.scores = s;
    return prepared;
}

// No cache is passed, so each call may rebuild the query profile; the shared core keeps the result
// equal to the unprepared linear path.
std::int64_t smith_waterman_farrar_score_prepared(const PreparedFarrarScore& prepared) {
    const AlignmentScores<std::int64_t>& s = prepared.scores;
    return smith_waterman_farrar_score_core(prepared.channel, s.match, s.mismatch, s.gap_open);
}

} // namespace

void def_smith_waterman_farrar_score(nb::module_& m) {
    def_alignment_function(m, "smith_waterman_farrar_score", &smith_waterman_farrar_score);
}
void def_smith_waterman_farrar_scores(nb::module_& m) {
    def_alignment_function(m, "smith_waterman_farrar_scores", &smith_waterman_farrar_scores,
                           "targets");
}
void bind_prepared_farrar_score_class(nb::module_& m) {
    // Registered with no constructor or methods: Python gets instances only from
    // _prepare_smith_waterman_farrar_score and passes them back to the prepared score.
    nb::class_<detail::PreparedFarrarScore>(m, "_PreparedSmithWatermanFarrarScore");
}
void def__prepare_smith_waterman_farrar_score(nb::module_& m) {
    def_alignment_function(m, "_prepare_smith_waterman_farrar_score",
                           &prepare_smith_waterman_farrar_score);
}
void def__smith_waterman_farrar_score_prepared(nb::module_& m) {
    // Bound with plain m.def and the single keyword prepared, since the record is its only
    // argument.
    m.def("_smith_waterman_farrar_score_prepared", &smith_waterman_farrar_score_prepared,
          "prepared"_a);
}

} // namespace quendal_seqs::backend_generic
