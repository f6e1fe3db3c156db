// Python face of the CIGAR engines: the plain, trace and trade CIGARs of both alignment kinds,
// their digests, the checkpointed affine CIGARs and the prepared affine CIGAR.
#include "alignment/bind/path_cores.hpp"
#include "alignment/score.hpp"
#include "alignment/scores.hpp"
#include "farrar_preprocess.hpp"
#include "module/alignment_args.hpp"
#include "module/batch.hpp"
#include "module/errors.hpp"
#include "module/preprocess.hpp"
#include "module/registrations.hpp"
#include "profile_traceback/affine_cigar.hpp"
#include "profile_traceback/digest.hpp"
#include "profile_traceback/linear_cigar.hpp"
#include "profile_traceback/trade.hpp"

#include <nanobind/stl/string.h>

#include <optional>
#include <string>

namespace nb = nanobind;
using namespace nb::literals;
using namespace quendal_seqs::backend_generic;

namespace quendal_seqs::profile_traceback {

// A prepared affine CIGAR: the pair's symbol channel, the four scores and the optimal score found
// when it was prepared, with the kind (local or global) whose score it is. nanobind builds the
// class's hooks from these special members.
struct PreparedAffineCigar {
    FarrarPreprocessed channel;
    AlignmentScores<std::int64_t> scores{};
    std::int64_t stored_score = 0;
    bool has_score = false;
    bool local_score = false;

    PreparedAffineCigar() = default;
    PreparedAffineCigar(const PreparedAffineCigar&) = default;
    PreparedAffineCigar(PreparedAffineCigar&&) noexcept = default;
    PreparedAffineCigar& operator=(const PreparedAffineCigar&) = default;
    PreparedAffineCigar& operator=(PreparedAffineCigar&&) noexcept = default;
    ~PreparedAffineCigar() = default;
};

namespace {

using Score = IntArg<std::int64_t>;

// For the channel's score-cell width. Every value of a programme is bounded by the pair's score
// bound, which the width holds, so no kernel tests for overflow.
constexpr const char* unsupported_profile_width = "unsupported profile traceback width";

Codes query_codes(const FarrarPreprocessed& ch) { return ch.query_symbols; }
Codes target_codes(const FarrarPreprocessed& ch) { return ch.target_symbols; }

// The affine profile driver of the channel's width: banded with the expected score (computed
// here unless known), full traceback when the band is declined.
template <bool Local>
std::string affine_profile_dispatch(const FarrarPreprocessed& ch,
                                    const AlignmentScores<std::int64_t>& s, std::int64_t expected,
                                    bool known) {
    return with_cell_type(ch.score_width, unsupported_profile_width, [&](auto type) {
        using Cell = typename decltype(type)::type;
        return affine_profile_cigar<Local>(query_codes(ch), target_codes(ch),
                                           narrow_scores<Cell>(s), expected, known)
            .cigar;
    });
}

std::string smith_waterman_affine_profile_cigar(const FarrarPreprocessed& ch,
                                                const AlignmentScores<std::int64_t>& s) {
    return affine_profile_dispatch<true>(ch, s, 0, false);
}
std::string needleman_wunsch_affine_profile_cigar(const FarrarPreprocessed& ch,
                                                  const AlignmentScores<std::int64_t>& s) {
    return affine_profile_dispatch<false>(ch, s, 0, false);
}

// A score stored by the other kind says nothing about this kind's optimum (a global score <= 0
// would make the local band accept the empty text), so that trace runs its own score pass.
template <bool Local>
std::string affine_profile_cigar_prepared(const PreparedAffineCigar& p) {
    const bool known = p.has_score && p.local_score == Local;
    return affine_profile_dispatch<Local>(p.channel, p.scores, known ? p.stored_score : 0, known);
}
std::string smith_waterman_affine_profile_cigar_prepared(const PreparedAffineCigar& p) {
    return affine_profile_cigar_prepared<true>(p);
}
std::string needleman_wunsch_affine_profile_cigar_prepared(const PreparedAffineCigar& p) {
    return affine_profile_cigar_prepared<false>(p);
}

// Linear gaps are equal gap scores; a positive one takes the path cores (any number of
// symbols), zero or negative the symbol channel's linear kernels, different ones the affine
// profile traceback.
template <bool Local>
std::string cigar_core(nb::handle query, nb::handle target, const AlignmentScores<std::int64_t>& s,
                       std::uint32_t width) {
    if (s.linear()) {
        const std::int64_t g = s.gap_open;
        if (g > 0) {
            AlignmentPath path = Local ? smith_waterman_linear_path_info(query, target, s.match,
                                                                         s.mismatch, g, width)
                                       : needleman_wunsch_linear_path_info(query, target, s.match,
                                                                           s.mismatch, g, width);
            return std::move(path.cigar);
        }
        const FarrarPreprocessed ch = farrar_preprocess_pair(query, target, s, width);
        return with_cell_type(ch.score_width, unsupported_profile_width, [&](auto type) {
            using Cell = typename decltype(type)::type;
            // Narrowed scores keep their low bits: exact whenever a side is non-empty, and with
            // both sides empty no score reaches the result.
            const AlignmentScores<Cell> sc = narrow_scores<Cell>(s);
            if constexpr (Local)
                return smith_waterman_linear_profile_cigar(query_codes(ch), target_codes(ch), sc);
            else
                return needleman_wunsch_linear_profile_cigar(query_codes(ch), target_codes(ch), sc);
        });
    }
    const FarrarPreprocessed ch = farrar_preprocess_pair(query, target, s, width);
    if constexpr (Local)
        return smith_waterman_affine_profile_cigar(ch, s);
    else
        return needleman_wunsch_affine_profile_cigar(ch, s);
}

std::string smith_waterman_cigar_core(nb::handle query, nb::handle target,
                                      const AlignmentScores<std::int64_t>& s, std::uint32_t width) {
    return cigar_core<true>(query, target, s, width);
}
std::string needleman_wunsch_cigar_core(nb::handle query, nb::handle target,
                                        const AlignmentScores<std::int64_t>& s,
                                        std::uint32_t width) {
    return cigar_core<false>(query, target, s, width);
}

// The linear-space local route for linear gaps of at most 0; everything else, and a pair for
// which that route gives no result, takes smith_waterman_cigar_core.
std::string smith_waterman_trade_cigar_core(nb::handle query_side, nb::handle target_side,
                                            const AlignmentScores<std::int64_t>& s,
                                            std::uint32_t width) {
    // The fallback reads the pair again.
    const auto [query, target] = read_pair_once(query_side, target_side);
    if (s.linear() && s.gap_open <= 0) {
        std::optional<std::string> text;
        {
            const FarrarPreprocessed ch = farrar_preprocess_pair(query, target, s, width);
            text = with_cell_type(ch.score_width, unsupported_profile_width, [&](auto type) {
                using Cell = typename decltype(type)::type;
                return smith_waterman_trade_cigar(query_codes(ch), target_codes(ch),
                                                  narrow_scores<Cell>(s));
            });
        }
        if (text)
            return std::move(*text);
    }
    return smith_waterman_cigar_core(query, target, s, width);
}

using Core = std::string (*)(nb::handle, nb::handle, const AlignmentScores<std::int64_t>&,
                             std::uint32_t);

template <Core F>
std::string cigar_function(nb::handle query, nb::handle target, Score match, Score mismatch,
                           Score gap, nb::handle gap_open, nb::handle gap_extend,
                           nb::handle width) {
    const AlignmentArgs a = alignment_args(match, mismatch, gap, gap_open, gap_extend, width);
    return F(query, target, a.scores, a.width);
}

template <Core F>
std::uint64_t digest_function(nb::handle query, nb::handle target, Score match, Score mismatch,
                              Score gap, nb::handle gap_open, nb::handle gap_extend,
                              nb::handle width) {
    const AlignmentArgs a = alignment_args(match, mismatch, gap, gap_open, gap_extend, width);
    return cigar_digest(F(query, target, a.scores, a.width));
}

// Always the affine recurrence, equal gap scores included.
template <bool Local>
std::string checkpointed_cigar(nb::handle query, nb::handle target, Score match, Score mismatch,
                               Score gap, nb::handle gap_open, nb::handle gap_extend,
                               nb::handle width) {
    const AlignmentArgs a = alignment_args(match, mismatch, gap, gap_open, gap_extend, width);
    const AlignmentScores<std::int64_t>& s = a.scores;
    const FarrarPreprocessed ch = farrar_preprocess_pair(query, target, s, a.width);
    return with_cell_type(ch.score_width, unsupported_profile_width, [&](auto type) {
        using Cell = typename decltype(type)::type;
        return checkpointed_result<Local>(query_codes(ch), target_codes(ch), narrow_scores<Cell>(s))
            .cigar;
    });
}

// The optimal affine score is computed once, on the token road, so that every trace of the
// prepared record by the same kind skips its score pass.
template <bool Local>
PreparedAffineCigar prepare_affine_cigar(nb::handle query_side, nb::handle target_side, Score match,
                                         Score mismatch, Score gap, nb::handle gap_open,
                                         nb::handle gap_extend, nb::handle width) {
    const AlignmentArgs a = alignment_args(match, mismatch, gap, gap_open, gap_extend, width);
    const AlignmentScores<std::int64_t>& s = a.scores;
    // Both preparations read the pair.
    const auto [query, target] = read_pair_once(query_side, target_side);
    std::int64_t score;
    {
        const PreparedPair pair = preprocess(query, target, s, a.width);
        score = with_token_pair(pair, "prepared affine CIGAR: mismatched token widths",
                                [&](auto q, auto t) {
                                    using Cell = CellOf<typename decltype(q)::value_type>;
                                    if constexpr (Local)
                                        return smith_waterman_score<Cell>(q, t, s);
                                    else
                                        return needleman_wunsch_score<Cell>(q, t, s);
                                });
    }
    PreparedAffineCigar prepared;
    prepared.channel = farrar_preprocess_pair(query, target, s, a.width);
    prepared.scores = s;
    prepared.stored_score = score;
    prepared.has_score = true;
    prepared.local_score = Local;
    return prepared;
}

} // namespace

} // namespace quendal_seqs::profile_traceback

namespace quendal_seqs::backend_generic {

namespace pt = profile_traceback;

void bind_prepared_affine_cigar_class(nb::module_& m) {
    nb::class_<pt::PreparedAffineCigar>(m, "_PreparedAffineCigar");
}

void def_smith_waterman_cigar(nb::module_& m) {
    def_alignment_function(m, "smith_waterman_cigar",
                           &pt::cigar_function<&pt::smith_waterman_cigar_core>);
}
void def__smith_waterman_cigar_digest(nb::module_& m) {
    def_alignment_function(m, "_smith_waterman_cigar_digest",
                           &pt::digest_function<&pt::smith_waterman_cigar_core>);
}
void def__smith_waterman_affine_checkpointed_cigar(nb::module_& m) {
    def_alignment_function(m, "_smith_waterman_affine_checkpointed_cigar",
                           &pt::checkpointed_cigar<true>);
}
void def__prepare_smith_waterman_affine_cigar(nb::module_& m) {
    def_alignment_function(m, "_prepare_smith_waterman_affine_cigar",
                           &pt::prepare_affine_cigar<true>);
}
void def__smith_waterman_affine_cigar_prepared(nb::module_& m) {
    m.def("_smith_waterman_affine_cigar_prepared",
          &pt::smith_waterman_affine_profile_cigar_prepared, "prepared"_a);
}
void def_smith_waterman_trace_cigar(nb::module_& m) {
    def_alignment_function(m, "smith_waterman_trace_cigar",
                           &pt::cigar_function<&pt::smith_waterman_cigar_core>);
}
void def_smith_waterman_trade_cigar(nb::module_& m) {
    def_alignment_function(m, "smith_waterman_trade_cigar",
                           &pt::cigar_function<&pt::smith_waterman_trade_cigar_core>);
}

void def_needleman_wunsch_cigar(nb::module_& m) {
    def_alignment_function(m, "needleman_wunsch_cigar",
                           &pt::cigar_function<&pt::needleman_wunsch_cigar_core>);
}
void def__needleman_wunsch_cigar_digest(nb::module_& m) {
    def_alignment_function(m, "_needleman_wunsch_cigar_digest",
                           &pt::digest_function<&pt::needleman_wunsch_cigar_core>);
}
void def__needleman_wunsch_affine_checkpointed_cigar(nb::module_& m) {
    def_alignment_function(m, "_needleman_wunsch_affine_checkpointed_cigar",
                           &pt::checkpointed_cigar<false>);
}
void def__prepare_needleman_wunsch_affine_cigar(nb::module_& m) {
    def_alignment_function(m, "_prepare_needleman_wunsch_affine_cigar",
                           &pt::prepare_affine_cigar<false>);
}
void def__needleman_wunsch_affine_cigar_prepared(nb::module_& m) {
    m.def("_needleman_wunsch_affine_cigar_prepared",
          &pt::needleman_wunsch_affine_profile_cigar_prepared, "prepared"_a);
}
void def_needleman_wunsch_trace_cigar(nb::module_& m) {
    def_alignment_function(m, "needleman_wunsch_trace_cigar",
                           &pt::cigar_function<&pt::needleman_wunsch_cigar_core>);
}
void def_needleman_wunsch_trade_cigar(nb::module_& m) {
    def_alignment_function(m, "needleman_wunsch_trade_cigar",
                           &pt::cigar_function<&pt::needleman_wunsch_cigar_core>);
}

} // namespace quendal_seqs::backend_generic
