// One byte query against many byte targets: what the query's kernel needs of it (its masks) is
// built once, and each target is scored by the family's kernel on it, giving the value the
// single pair gives.
#pragma once

#include <cstdint>
#include <span>

namespace quendal_seqs::backend_generic {

// A kernel that keeps nothing of the query.
struct NoMasks {
    explicit NoMasks(std::span<const std::uint8_t>) {}
};

// Kernel::Masks is built from the query; Kernel::on_bytes(masks, query, target, options...)
// scores one target.
template <class Kernel>
class CachedByteQuery {
  public:
    explicit CachedByteQuery(std::span<const std::uint8_t> query) : query_(query), masks_(query) {}

    template <class... Options>
    auto operator()(std::span<const std::uint8_t> target, Options... options) const {
        return Kernel::on_bytes(masks_, query_, target, options...);
    }
    std::span<const std::uint8_t> query() const { return query_; }

  private:
    std::span<const std::uint8_t> query_;
    typename Kernel::Masks masks_;
};

} // namespace quendal_seqs::backend_generic
