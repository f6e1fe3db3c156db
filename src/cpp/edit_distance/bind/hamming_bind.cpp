/*
 * Binds the four Hamming functions with their own roads rather than DistanceFamily's, then plugs
 * them into DistanceFunctions with no cutoff. A single pair goes through on_pair_road and raises
 * with both lengths when they differ. A batch first tries a path that needs every side byte-like,
 * and falls back to scoring each target as a single pair when any side is not. Normalized scores
 * use the byte view's length on the byte road and len(query) otherwise. The normalized batch takes
 * len(query) once, after all distances are in.
 */
#include "edit_distance/bind/batch_cores.hpp"
#include "edit_distance/bind/distance_family.hpp"
#include "edit_distance/bind/pair_road.hpp"
#include "edit_distance/hamming.hpp"
#include "module/registrations.hpp"

#include <cstdio>

namespace nb = nanobind;

namespace quendal_seqs::backend_generic {

namespace {

// Builds the single pair's message in a fixed buffer, which snprintf truncates if it is too long;
// for example n=3, m=5 reads "... (query has length 3, target has length 5)".
[[noreturn]] void raise_pair_lengths(std::size_t n, std::size_t m) {
    char message[128];
    std::snprintf(message, sizeof message,
                  "Hamming requires equal-length inputs (query has length %zu, target has "
                  "length %zu)",
                  n, m);
    raise_value_error(message);
}

// The arguments come in the order index, target length, query length, matching the message's order
// rather than raise_pair_lengths'.
[[noreturn]] void raise_target_length(std::size_t index, std::size_t m, std::size_t n) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "Hamming requires equal-length inputs (target index %zu has length %zu, query "
                  "has length %zu)",
                  index, m, n);
    raise_value_error(message);
}

// byte_road lets normalized_score choose between the byte view's length and a len() call;
// query_length is 0 on the token road.
struct HammingPair {
    std::uint64_t distance;
    bool byte_road;
    std::uint64_t query_length; // the byte view's length; set on the byte road only
};

HammingPair hamming_pair(nb::handle query, nb::handle target) {
    return on_pair_road(query, target, "hamming: mismatched token widths from preprocess",
                        [](auto q, auto t, PairRoad road) -> HammingPair {
                            // Lengths are compared before counting, so hamming_distance only ever
                            // sees equal-size spans; on the token road these are token counts
                            // after preprocess.
                            if (q.size() != t.size())
                                raise_pair_lengths(q.size(), t.size());
                            const bool bytes = road == PairRoad::bytes;
                            return {hamming_distance(q, t), bytes, bytes ? q.size() : 0};
                        });
}

// Every target is read and checked before any is counted, so a batch fails on its first
// unequal target without counting work. Empty when some side is not byte-like.
std::vector<std::int64_t> hamming_scores_bytes(nb::handle query, const TargetSnapshot& targets) {
    const std::size_t count = targets.size();
    const ByteViewKind query_kind = classify(query.ptr());
    // An empty result tells hamming_scores_core to fall back, so an empty batch takes the fallback
    // too.
    if (count == 0 || query_kind == ByteViewKind::none)
        return {};
    const std::span<const std::uint8_t> q = read_byte_view(query.ptr(), query_kind);
    std::vector<std::span<const std::uint8_t>> views(count);
    for (std::size_t i = 0; i < count; ++i) {
        const ByteViewKind kind = classify(targets[i].ptr());
        // A single non-byte-like target drops the whole byte path, even after earlier targets were
        // read and checked.
        if (kind == ByteViewKind::none)
            return {};
        views[i] = read_byte_view(targets[i].ptr(), kind);
        // With query "abc" and targets ["abd", "ab"], this raises for index 1 (length 2 against 3)
        // before either distance is counted.
        if (views[i].size() != q.size())
            raise_target_length(i, views[i].size(), q.size());
    }
    std::vector<std::int64_t> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::int64_t>(hamming_distance(q, views[i]));
    return out;
}

// Each distance came from an unsigned count, so casting it back to uint64 keeps its value.
std::vector<double> normalize_all(const std::vector<std::int64_t>& distances,
                                  std::uint64_t query_length) {
    std::vector<double> out(distances.size());
    for (std::size_t i = 0; i < distances.size(); ++i)
        out[i] = hamming_normalize(static_cast<std::uint64_t>(distances[i]), query_length);
    return out;
}

} // namespace

std::vector<std::int64_t> hamming_scores_core(nb::handle query, const TargetSnapshot& targets) {
    // The fallback raises the single pair's message, which has no target index.
    std::vector<std::int64_t> out = hamming_scores_bytes(query, targets);
    if (!out.empty())
        return out;
    return score_each_target<std::int64_t>(query, targets, [](nb::handle q, nb::handle t) {
        return static_cast<std::int64_t>(hamming_pair(q, t).distance);
    });
}

std::vector<double> hamming_normalized_scores_core(nb::handle query,
                                                   const TargetSnapshot& targets) {
    // len(query) is taken only after every distance, so an unequal target raises before len() is
    // ever called.
    const std::vector<std::int64_t> distances = hamming_scores_core(query, targets);
    return normalize_all(distances, python_length(query));
}

namespace {

// Its own batch road (every length checked before any count) and normalization (the byte
// view's length on the byte road, else len(query); once, after the distances, in a batch).
struct Hamming {
    static constexpr FamilyNames names{"hamming_score", "hamming_normalized_score",
                                       "hamming_scores", "hamming_normalized_scores"};
    static constexpr bool takes_cutoff = false;

    static std::int64_t score(nb::handle query, nb::handle target) {
        return static_cast<std::int64_t>(hamming_pair(query, target).distance);
    }
    static double normalized_score(nb::handle query, nb::handle target) {
        const HammingPair d = hamming_pair(query, target);
        // For a 4-byte query on the byte road this normalizes by 4 without calling len().
        return hamming_normalize(d.distance, d.byte_road ? d.query_length : python_length(query));
    }
    static std::vector<std::int64_t> scores(nb::handle query, nb::handle targets) {
        return hamming_scores_core(query, TargetSnapshot(targets));
    }
    static std::vector<double> normalized_scores(nb::handle query, nb::handle targets) {
        return hamming_normalized_scores_core(query, TargetSnapshot(targets));
    }
};

using Functions = DistanceFunctions<Hamming>;

} // namespace

// Each name comes from Hamming::names, and none of these functions takes score_cutoff.
void def_hamming_score(nb::module_& m) { Functions::def_score(m); }
void def_hamming_normalized_score(nb::module_& m) { Functions::def_normalized_score(m); }
void def_hamming_scores(nb::module_& m) { Functions::def_scores(m); }
void def_hamming_normalized_scores(nb::module_& m) { Functions::def_normalized_scores(m); }

} // namespace quendal_seqs::backend_generic
