// The bindings of the distance families: one template for the four Python functions (score,
// normalized score, batch, normalized batch) and the two batch cores, over a traits type that
// carries what differs from family to family.
#pragma once

#include "edit_distance/bind/pair_road.hpp"
#include "edit_distance/byte_query.hpp"
#include "module/batch.hpp"
#include "module/casts.hpp"
#include "module/numpy_export.hpp"

#include <nanobind/nanobind.h>

#include <cstdint>
#include <span>
#include <vector>

namespace quendal_seqs::backend_generic {

struct FamilyNames {
    const char* score;
    const char* normalized_score;
    const char* scores;
    const char* normalized_scores;
};

// Where a normalized similarity takes its lengths from.
enum class NormalizedLengths {
    // n and m of the pair in tokens (bytes on the byte road); len() is never taken.
    tokens,
    // len(target) after each distance; len(query) after the single pair's distance, and once
    // in a batch core, before its first target.
    python,
    // As python, and the batch function takes len(query) before it takes the targets.
    python_query_first,
};

// Traits:
//   names, takes_cutoff (a trailing score_cutoff=None argument, read first, handed to the
//   kernels as an int64), mismatched_widths (the dispatch's message), lengths,
//   distance(query span, target span, options...): the single pair's kernel,
//   Bytes: the kernel of the cached byte query (byte_query.hpp),
//   normalize(distance, query length, target length).
template <class Traits>
struct DistanceFamily {
    static constexpr FamilyNames names = Traits::names;
    static constexpr bool takes_cutoff = Traits::takes_cutoff;
    using ByteQuery = CachedByteQuery<typename Traits::Bytes>;

    struct Pair {
        std::uint64_t distance;
        std::uint64_t query_size, target_size; // in tokens (bytes on the byte road)
    };

    template <class... Options>
    static Pair pair(nanobind::handle query, nanobind::handle target, Options... options) {
        return on_pair_road(query, target, Traits::mismatched_widths,
                            [&](auto q, auto t, PairRoad) {
                                return Pair{Traits::distance(q, t, options...), q.size(), t.size()};
                            });
    }

    template <class... Options>
    static std::int64_t score(nanobind::handle query, nanobind::handle target, Options... options) {
        return static_cast<std::int64_t>(pair(query, target, options...).distance);
    }

    template <class... Options>
    static double normalized_score(nanobind::handle query, nanobind::handle target,
                                   Options... options) {
        const Pair d = pair(query, target, options...);
        if constexpr (Traits::lengths == NormalizedLengths::tokens) {
            return Traits::normalize(d.distance, d.query_size, d.target_size);
        } else {
            const std::uint64_t query_length = python_length(query);
            return Traits::normalize(d.distance, query_length, python_length(target));
        }
    }

    template <class... Options>
    static std::vector<std::int64_t>
    scores_core(nanobind::handle query, const TargetSnapshot& targets, Options... options) {
        return score_each_target_by_bytes<std::int64_t, ByteQuery>(
            query, targets,
            [&](const ByteQuery& cached, nanobind::handle, std::span<const std::uint8_t> bytes) {
                return static_cast<std::int64_t>(cached(bytes, options...));
            },
            [&](nanobind::handle q, nanobind::handle t) { return score(q, t, options...); });
    }

    template <class... Options>
    static std::vector<double> normalized_scores_core(nanobind::handle query,
                                                      const TargetSnapshot& targets,
                                                      Options... options) {
        if constexpr (Traits::lengths == NormalizedLengths::tokens) {
            return score_each_target_by_bytes<double, ByteQuery>(
                query, targets,
                [&](const ByteQuery& cached, nanobind::handle,
                    std::span<const std::uint8_t> bytes) {
                    return Traits::normalize(cached(bytes, options...), cached.query().size(),
                                             bytes.size());
                },
                [&](nanobind::handle q, nanobind::handle t) {
                    return normalized_score(q, t, options...);
                });
        } else {
            return normalized_by_python_lengths(query, python_length(query), targets, options...);
        }
    }

    template <class... Options>
    static std::vector<std::int64_t> scores(nanobind::handle query, nanobind::handle targets,
                                            Options... options) {
        return scores_core(query, TargetSnapshot(targets), options...);
    }

    template <class... Options>
    static std::vector<double> normalized_scores(nanobind::handle query, nanobind::handle targets,
                                                 Options... options) {
        if constexpr (Traits::lengths == NormalizedLengths::python_query_first) {
            const std::uint64_t query_length = python_length(query);
            return normalized_by_python_lengths(query, query_length, TargetSnapshot(targets),
                                                options...);
        } else {
            return normalized_scores_core(query, TargetSnapshot(targets), options...);
        }
    }

  private:
    template <class... Options>
    static std::vector<double>
    normalized_by_python_lengths(nanobind::handle query, std::uint64_t query_length,
                                 const TargetSnapshot& targets, Options... options) {
        return score_each_target_by_bytes<double, ByteQuery>(
            query, targets,
            [&](const ByteQuery& cached, nanobind::handle t, std::span<const std::uint8_t> bytes) {
                const std::uint64_t d = cached(bytes, options...);
                return Traits::normalize(d, query_length, python_length(t));
            },
            [&](nanobind::handle q, nanobind::handle t) {
                const std::uint64_t d = pair(q, t, options...).distance;
                return Traits::normalize(d, query_length, python_length(t));
            });
    }
};

// The four Python functions of a family: Family has names, takes_cutoff, and score,
// normalized_score, scores and normalized_scores on (query, target or targets, options...),
// the batch ones returning vectors.
template <class Family>
struct DistanceFunctions {
    static void def_score(nanobind::module_& m) {
        def_one(m, Family::names.score, "target",
                [](nanobind::handle q, nanobind::handle t, auto... options) {
                    return Family::score(q, t, options...);
                });
    }
    static void def_normalized_score(nanobind::module_& m) {
        def_one(m, Family::names.normalized_score, "target",
                [](nanobind::handle q, nanobind::handle t, auto... options) {
                    return Family::normalized_score(q, t, options...);
                });
    }
    static void def_scores(nanobind::module_& m) {
        def_one(m, Family::names.scores, "targets",
                [](nanobind::handle q, nanobind::handle ts, auto... options) {
                    return export_int64(Family::scores(q, ts, options...));
                });
    }
    static void def_normalized_scores(nanobind::module_& m) {
        def_one(m, Family::names.normalized_scores, "targets",
                [](nanobind::handle q, nanobind::handle ts, auto... options) {
                    return export_float64(Family::normalized_scores(q, ts, options...));
                });
    }

  private:
    // The cutoff is read before anything else.
    template <class F>
    static void def_one(nanobind::module_& m, const char* name, const char* second, F) {
        using namespace nanobind::literals;
        if constexpr (Family::takes_cutoff)
            m.def(
                name,
                [](nanobind::handle query, nanobind::handle other, nanobind::handle score_cutoff) {
                    const std::int64_t cutoff = cutoff_from(score_cutoff);
                    return F{}(query, other, cutoff);
                },
                "query"_a, nanobind::arg(second), "score_cutoff"_a = nanobind::none());
        else
            m.def(
                name,
                [](nanobind::handle query, nanobind::handle other) { return F{}(query, other); },
                "query"_a, nanobind::arg(second));
    }
};

} // namespace quendal_seqs::backend_generic
