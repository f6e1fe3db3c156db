/*
 * Binds the two alignment records to Python as read-only classes with a readable repr each. Both
 * take their five position properties from one template, and their text fields come back as new
 * Python strings built from the stored bytes. AlignmentResult also gets traverse and clear slots,
 * because it holds two Python object references (its aligned rows), so the collector can see those
 * references and break them.
 */
#include "module/result_classes.hpp"

#include "module/gc_slots.hpp"

#include <nanobind/stl/string.h>

#include <string_view>
#include <utility>

namespace nb = nanobind;

namespace quendal_seqs::backend_generic {

namespace {

// The string is built from data and size, so all of it is converted, embedded zero bytes included,
// and not just the part before the first zero.
nb::str text_of(const std::string& s) { return nb::str(s.data(), s.size()); }

// "score=S, query=[a, b), target=[c, d), "
template <class Record>
std::string repr_head(const char* class_name, const Record& r) {
    // For example, score -3, query [0, 5) and target [2, 7) under AlignmentPath give
    // "AlignmentPath(score=-3, query=[0, 5), target=[2, 7), ". The caller appends its last field
    // and the closing parenthesis.
    std::string out(class_name);
    out += "(score=";
    out += std::to_string(r.score);
    out += ", query=[";
    out += std::to_string(r.query_start);
    out += ", ";
    out += std::to_string(r.query_end);
    out += "), target=[";
    out += std::to_string(r.target_start);
    out += ", ";
    out += std::to_string(r.target_end);
    out += "), ";
    return out;
}

std::string alignment_result_repr(const AlignmentResult& r) {
    std::string out = repr_head("AlignmentResult", r);
    out += "operations='";
    // The operations text goes in as it is, between single quotes, with no escaping.
    out += r.operations;
    out += "')";
    return out;
}

std::string alignment_path_repr(const AlignmentPath& r) {
    std::string out = repr_head("AlignmentPath", r);
    out += "cigar='";
    out += r.cigar;
    out += "')";
    return out;
}

// Reports both aligned rows, so the collector counts the references this record holds. Py_VISIT
// returns at once with any nonzero result from visit.
int visit_rows(const AlignmentResult& r, visitproc visit, void* arg) {
    Py_VISIT(r.aligned_query.ptr());
    Py_VISIT(r.aligned_target.ptr());
    return 0;
}

// The rows become None, so a getter reached during collection still returns an object.
void clear_rows(AlignmentResult& r) {
    // The old references move into locals and are released only when the function returns. By then
    // both fields already hold None, so any code that a release runs sees a consistent record.
    nb::object query = std::exchange(r.aligned_query, nb::none());
    nb::object target = std::exchange(r.aligned_target, nb::none());
}

// Handed to nanobind through type_slots, which gives AlignmentResult these traverse and clear
// slots. The zero entry ends the table.
PyType_Slot alignment_result_slots[] = {
    {Py_tp_traverse, reinterpret_cast<void*>(&gc_traverse<AlignmentResult, visit_rows>)},
    {Py_tp_clear, reinterpret_cast<void*>(&gc_clear<AlignmentResult, clear_rows>)},
    {0, nullptr}};

template <class Record>
void def_position_properties(nb::class_<Record>& c) {
    // One definition serves both records, which share these field names and types, so the two
    // classes expose the same position properties.
    c.def_prop_ro("score", [](const Record& r) { return r.score; })
        .def_prop_ro("query_start", [](const Record& r) { return r.query_start; })
        .def_prop_ro("query_end", [](const Record& r) { return r.query_end; })
        .def_prop_ro("target_start", [](const Record& r) { return r.target_start; })
        .def_prop_ro("target_end", [](const Record& r) { return r.target_end; });
}

} // namespace

void bind_alignment_result_class(nb::module_& m) {
    nb::class_<AlignmentResult> c(m, "AlignmentResult", nb::type_slots(alignment_result_slots));
    def_position_properties(c);
    // These getters return the stored references themselves, so Python receives the same row
    // objects, or None after a clear.
    c.def_prop_ro("aligned_query", [](const AlignmentResult& r) { return r.aligned_query; })
        .def_prop_ro("aligned_target", [](const AlignmentResult& r) { return r.aligned_target; })
        .def_prop_ro("operations", [](const AlignmentResult& r) { return text_of(r.operations); })
        .def("__repr__", &alignment_result_repr);
}

void bind_alignment_path_class(nb::module_& m) {
    // No type slots here: AlignmentPath holds only strings and integers, no Python objects.
    nb::class_<AlignmentPath> c(m, "AlignmentPath");
    def_position_properties(c);
    c.def_prop_ro("operations", [](const AlignmentPath& r) { return text_of(r.operations); })
        .def_prop_ro("cigar", [](const AlignmentPath& r) { return text_of(r.cigar); })
        .def_prop_ro("matches", [](const AlignmentPath& r) { return r.matches; })
        .def_prop_ro("mismatches", [](const AlignmentPath& r) { return r.mismatches; })
        .def_prop_ro("insertions", [](const AlignmentPath& r) { return r.insertions; })
        .def_prop_ro("deletions", [](const AlignmentPath& r) { return r.deletions; })
        .def_prop_ro("aligned_length", [](const AlignmentPath& r) { return r.aligned_length; })
        .def("__repr__", &alignment_path_repr);
}

} // namespace quendal_seqs::backend_generic
