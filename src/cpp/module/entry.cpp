// PyInit__generic: multi-phase initialisation with one execution step, which runs define_module.
#include "module/registrations.hpp"

NB_MODULE(_generic, m) {
    quendal_seqs::backend_generic::define_module(m, "Generic alignment backend.");
}
