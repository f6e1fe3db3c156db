// Operation runs: a traceback walks from the alignment's end to its start and folds each step
// into the last run at once, so a run list holds the alignment's runs in reverse order.
#pragma once

#include "alignment/cigar_text.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace quendal_seqs::profile_traceback {

struct CigarRun {
    char op;             // '=', 'X', 'D' (query token against a gap) or 'I' (target token)
    std::uint64_t count; // at least 1
};

using RunList = std::vector<CigarRun>;

// Room for 64 runs, so that a short walk never reallocates.
inline RunList make_op_run_list() {
    RunList runs;
    runs.reserve(64);
    return runs;
}

// Only the last run is ever extended: two neighbours never share a letter.
inline void push_op_run(RunList& runs, char op) {
    if (!runs.empty() && runs.back().op == op)
        ++runs.back().count;
    else
        runs.push_back({op, 1});
}

// The text reads from the alignment's start: the list is written from its last run to its
// first. Four characters per run are reserved, enough for counts of up to three digits.
inline std::string cigar_from_runs(const RunList& runs) {
    std::string out;
    out.reserve(runs.size() * 4);
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        backend_generic::detail::append_decimal(out, run->count);
        out.push_back(run->op);
    }
    return out;
}

} // namespace quendal_seqs::profile_traceback
