// The two roads of one (query, target) pair for the edit-distance and similarity wrappers:
// byte views read in place when both sides are byte-like (bytes or one-byte str, compared byte
// against code unit), else preprocess and the dispatch cell of the pair's token width.
#pragma once

#include "byte_view.hpp"
#include "module/batch.hpp"
#include "module/errors.hpp"
#include "module/preprocess.hpp"

#include <nanobind/nanobind.h>

#include <cstdint>
#include <vector>

namespace quendal_seqs::backend_generic {

enum class PairRoad { bytes, tokens };

// cell(query, target, road) takes both sides as spans of one token type; the byte road calls it
// on bytes.
template <class Cell>
auto on_pair_road(nanobind::handle query, nanobind::handle target, const char* mismatched_widths,
                  Cell&& cell) {
    BytePair views;
    if (both_byte_views(query.ptr(), target.ptr(), views))
        return cell(views.query, views.target, PairRoad::bytes);
    const PreparedPair pair = preprocess(query, target, unit_scores, 0, ItemReferences::dropped);
    return with_token_pair(pair, mismatched_widths,
                           [&](auto q, auto t) { return cell(q, t, PairRoad::tokens); });
}

// len(object); an object without a length raises the interpreter's error.
inline std::uint64_t python_length(nanobind::handle object) {
    const Py_ssize_t size = PyObject_Size(object.ptr());
    if (size < 0 || PyErr_Occurred())
        raise_pending_error();
    return static_cast<std::uint64_t>(size);
}

// A byte-like query builds `ByteQuery` (its masks) once and keeps it for every byte-like target,
// scored by byte_score(cached query, target, target bytes); any other pair is scored by
// pair_score(query, target) exactly as a single pair. Each target takes the single pair's road.
template <class Result, class ByteQuery, class ByteScore, class PairScore>
std::vector<Result> score_each_target_by_bytes(nanobind::handle query,
                                               const TargetSnapshot& targets,
                                               ByteScore&& byte_score, PairScore&& pair_score) {
    const ByteViewKind query_kind = classify(query.ptr());
    if (query_kind == ByteViewKind::none)
        return score_each_target<Result>(query, targets, pair_score);
    const ByteQuery cached(read_byte_view(query.ptr(), query_kind));
    return score_each_target<Result>(
        query, targets, [&](nanobind::handle q, nanobind::handle t) -> Result {
            const ByteViewKind target_kind = classify(t.ptr());
            if (target_kind == ByteViewKind::none)
                return pair_score(q, t);
            return byte_score(cached, t, read_byte_view(t.ptr(), target_kind));
        });
}

} // namespace quendal_seqs::backend_generic
