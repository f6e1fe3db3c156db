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

// `cell` takes both sides as spans of one token type; the byte road calls it on bytes.
template <class Cell>
auto on_pair_road(nanobind::handle query, nanobind::handle target, const char* mismatched_widths,
                  Cell&& cell) {
    BytePair views;
    if (both_byte_views(query.ptr(), target.ptr(), views))
        return cell(views.query, views.target);
    const PreparedPair pair = preprocess(query, target, unit_scores, 0);
    return visit_token_pair(pair, mismatched_widths, cell);
}

// len(object); an object without a length raises the interpreter's error.
inline std::uint64_t python_length(nanobind::handle object) {
    const Py_ssize_t size = PyObject_Size(object.ptr());
    if (size < 0)
        raise_pending_error();
    return static_cast<std::uint64_t>(size);
}

// Similarities that divide by the lengths Python reports: len(target) after each distance,
// len(query) once, taken by the caller before the first target.
template <class Distance, class Normalize>
std::vector<double> normalized_by_python_lengths(nanobind::handle query, std::uint64_t query_length,
                                                 const TargetSnapshot& targets, Distance&& distance,
                                                 Normalize&& normalize) {
    return score_each_target<double>(query, targets, [&](nanobind::handle q, nanobind::handle t) {
        const std::uint64_t d = distance(q, t);
        return normalize(d, query_length, python_length(t));
    });
}

} // namespace quendal_seqs::backend_generic
