// A 64-bit checksum of a CIGAR text: FNV-1a steps from a fixed start, then the length folded in.
// It takes no key and guards nothing; it only lets callers compare texts cheaply.
#pragma once

#include <cstdint>
#include <string_view>

namespace quendal_seqs::profile_traceback {

inline std::uint64_t cigar_digest(std::string_view text) {
    constexpr std::uint64_t prime = 0x100000001b3;
    std::uint64_t h = 0x14650fb0739d0383;
    for (const char c : text)
        h = (h ^ static_cast<unsigned char>(c)) * prime;
    return (h ^ text.size()) * prime;
}

} // namespace quendal_seqs::profile_traceback
