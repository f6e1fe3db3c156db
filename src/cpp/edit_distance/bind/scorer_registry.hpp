// The process-wide map from a Python function's identity (its address) to a scorer id, through
// which the all-pairs functions recognise the package's batch scorers.
#pragma once

#include <nanobind/nanobind.h>

#include <cstdint>
#include <unordered_map>

namespace quendal_seqs::backend_generic {

// Created empty on first use. Each entry holds a strong reference to its object, so an address is
// never reused while it is registered; at interpreter exit (an atexit hook taken with the first
// entry) every entry is removed and its reference dropped. Every access runs with the interpreter
// lock held, which serialises them.
std::unordered_map<std::uint64_t, std::int32_t>& scorer_registry();

// Enters the module attribute `name` under `id`, inserting or overwriting.
void register_module_scorer(nanobind::module_& m, const char* name, std::int32_t id);

} // namespace quendal_seqs::backend_generic
