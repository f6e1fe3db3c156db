/*
 * Maps the symbols of a (query, target) pair to byte codes shared by both sides and picks a score
 * width for the pair. The input types choose one of four roads. Bytes keep their values, and only
 * the distinct bytes are counted. A str pair is coded through a per-thread direct table of 256 or
 * 65536 entries, or through a hash map when either side is four-byte. Plain pairs go through
 * number_plain_pair, and any other sequences are numbered through one TokenDict. Every road that
 * assigns codes raises farrar_symbols_message past 256 symbols. The total length then bounds the
 * score, and that bound sets the width.
 */
#include "farrar_preprocess.hpp"

#include "module/errors.hpp"
#include "module/item_numbering.hpp"

#include <tsl/robin_map.h>

#include <array>
#include <cassert>

namespace nb = nanobind;

namespace quendal_seqs::backend_generic {

namespace {

// Direct tables per thread, reset through their touched lists at the next use, so a call's cost
// does not depend on the table size. No Python code runs while a table is in use.
struct DirectTable {
    // int16 lets -1 stand apart from every code 0..255.
    std::vector<std::int16_t> entries; // -1 = unassigned, else the code
    // The units given a code since the last start, so a reset touches only those.
    std::vector<std::uint32_t> touched;

    // The first use fills the table to size. Each table is only ever used at one size (256 or
    // 65536), so that first size stays. Later calls undo only the touched entries.
    void start(std::size_t size) {
        if (entries.empty())
            entries.assign(size, -1);
        for (std::uint32_t c : touched)
            entries[c] = -1;
        touched.clear();
    }
};

struct FarrarThreadTables {
    // There are two tables, so the 256-entry one and the 65536-entry one each keep their size.
    DirectTable byte_table, wide_table;
};
// Each thread has its own tables, so calls running on different threads never share entries.
thread_local FarrarThreadTables thread_tables;

struct FarrarChannel {
    // The next code to assign. It is shared by query and target, so a symbol gets the same code on
    // both sides.
    std::uint64_t count = 0;
    DirectTable& table;
};

// 256 for two one-byte str, 65536 when the wider is two-byte, 0 when one is four-byte (hashed).
std::size_t direct_unicode_lookup_size(PyObject* query, PyObject* target) {
    for (PyObject* unicode_object : {query, target})
        assert(PyUnicode_IS_READY(unicode_object));
    // The wider kind decides the size: a one-byte query with a two-byte target gives 65536.
    const int kind = std::max(PyUnicode_KIND(query), PyUnicode_KIND(target));
    return kind == PyUnicode_1BYTE_KIND ? 256 : kind == PyUnicode_2BYTE_KIND ? 65536 : 0;
}

// A unit is indexed into the table directly. The 257th distinct unit raises before it is coded, so
// every code fits in a uint8.
template <class Unit>
void encode_units(FarrarChannel& channel, const Unit* units, Py_ssize_t length,
                  std::vector<std::uint8_t>& out) {
    std::int16_t* table = channel.table.entries.data();
    for (Py_ssize_t i = 0; i < length; ++i) {
        const Unit c = units[i];
        // On first sight a unit takes the next code and is recorded for the next reset.
        if (table[c] == -1) {
            if (channel.count == 256)
                raise_value_error(farrar_symbols_message);
            table[c] = static_cast<std::int16_t>(channel.count++);
            channel.table.touched.push_back(c);
        }
        out.push_back(static_cast<std::uint8_t>(table[c]));
    }
}

std::vector<std::uint8_t> farrar_channel_encode_str(FarrarChannel& channel, PyObject* str) {
    std::vector<std::uint8_t> out;
    const Py_ssize_t length = PyUnicode_GET_LENGTH(str);
    out.reserve(static_cast<std::size_t>(length));
    // Only one-byte and two-byte strings reach here, because a four-byte side sends the pair to
    // the hashed road.
    if (PyUnicode_KIND(str) == PyUnicode_1BYTE_KIND)
        encode_units(channel, PyUnicode_1BYTE_DATA(str), length, out);
    else
        encode_units(channel, PyUnicode_2BYTE_DATA(str), length, out);
    return out;
}

// For four-byte strings, where a direct table would be too large: the map's size is the next code,
// under the same 256 cap.
std::vector<std::uint8_t>
farrar_channel_encode_str_hashed(tsl::robin_map<std::uint32_t, std::uint8_t>& map, PyObject* str) {
    std::vector<std::uint8_t> out;
    const Py_ssize_t length = PyUnicode_GET_LENGTH(str);
    out.reserve(static_cast<std::size_t>(length));
    const int kind = PyUnicode_KIND(str);
    const void* data = PyUnicode_DATA(str);
    for (Py_ssize_t i = 0; i < length; ++i) {
        const std::uint32_t p = PyUnicode_READ(kind, data, i);
        auto it = map.find(p);
        if (it == map.end()) {
            if (map.size() == 256)
                raise_value_error(farrar_symbols_message);
            // For example, the third distinct code point is given code 2.
            it = map.emplace(p, static_cast<std::uint8_t>(map.size())).first;
        }
        out.push_back(it->second);
    }
    return out;
}

} // namespace

namespace {

// Codes from 0, at most 256 of them.
void raise_full() { raise_value_error(farrar_symbols_message); }

} // namespace

FarrarPreprocessed farrar_preprocess_pair(nb::handle query, nb::handle target,
                                          const AlignmentScores<std::int64_t>& scores,
                                          std::uint32_t width) {
    PyObject* q = query.ptr();
    PyObject* t = target.ptr();
    // Checked before any road, so a bytes and str pair never reaches the coding.
    check_not_bytes_against_str(q, t);

    FarrarPreprocessed record;
    if (is_bytes(q) && is_bytes(t)) {
        record.query_symbols = byte_copy(q);
        record.target_symbols = byte_copy(t);
        // Bytes keep their own values as codes; only the count is computed. For b"abca" with b"cd"
        // the count is 4.
        std::array<bool, 256> seen{};
        for (const auto* side : {&record.query_symbols, &record.target_symbols})
            for (std::uint8_t b : *side)
                if (!seen[b]) {
                    seen[b] = true;
                    ++record.symbol_count;
                }
    } else if (is_str(q) && is_str(t)) {
        // A size of 0 means one side is four-byte.
        const std::size_t size = direct_unicode_lookup_size(q, t);
        if (size == 0) {
            tsl::robin_map<std::uint32_t, std::uint8_t> map;
            record.query_symbols = farrar_channel_encode_str_hashed(map, q);
            record.target_symbols = farrar_channel_encode_str_hashed(map, t);
            record.symbol_count = map.size();
        } else {
            DirectTable& table = size == 256 ? thread_tables.byte_table : thread_tables.wide_table;
            table.start(size);
            // Codes start from 0 for each pair.
            FarrarChannel channel{0, table};
            record.query_symbols = farrar_channel_encode_str(channel, q);
            record.target_symbols = farrar_channel_encode_str(channel, t);
            record.symbol_count = channel.count;
        }
    } else if (auto plain = number_plain_pair<std::uint8_t>(q, t, 0, 256, raise_full)) {
        record.query_symbols = std::move(plain->query);
        record.target_symbols = std::move(plain->target);
        record.symbol_count = plain->count;
    } else {
        std::vector<nb::object> query_items = sequence_items(query, "query");
        std::vector<nb::object> target_items = sequence_items(target, "target");
        // One dict over both sides keeps their codes consistent.
        TokenDict dict;
        record.query_symbols = number_items<std::uint8_t>(dict, query_items, 0, 256, raise_full);
        record.target_symbols = number_items<std::uint8_t>(dict, target_items, 0, 256, raise_full);
        record.symbol_count = dict.count;
    }

    // The bound comes from the combined length of both sides under the given scores.
    record.score_bound =
        score_bound(record.query_symbols.size() + record.target_symbols.size(), scores);
    // The bound and the caller's width go to choose_width, and its result is stored as a uint8.
    record.score_width = static_cast<std::uint8_t>(choose_width(record.score_bound, 0, width));
    return record;
}

} // namespace quendal_seqs::backend_generic
