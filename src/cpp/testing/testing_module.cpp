/*
 * Defines the _generic_testing extension module and attaches every group of test bindings to that
 * one module object.
 */
#include "testing/testing.hpp"

NB_MODULE(_generic_testing, m) {
    m.doc() = "Test-only access to the internals of _generic.";
    // Each registration adds its functions to m.
    quendal_seqs::testing::def_preprocess_testing(m);
    quendal_seqs::testing::def_levenshtein_testing(m);
    quendal_seqs::testing::def_top_k_testing(m);
    quendal_seqs::testing::def_farrar_testing(m);
    quendal_seqs::testing::def_threshold_testing(m);
    quendal_seqs::testing::def_alignment_testing(m);
    quendal_seqs::testing::def_paths_testing(m);
    quendal_seqs::testing::def_edit_distance_testing(m);
    quendal_seqs::testing::def_cigar_testing(m);
    quendal_seqs::testing::def_registry_testing(m);
}
