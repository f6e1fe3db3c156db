// Bounded-heap selection of the k best scores. The result's array order is the heap's, which
// callers see, so the heap procedures are fixed exactly (ties included): they are those of the
// classic make/pop/push-heap with a hole that sifts down and then pushes up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quendal_seqs::backend_generic {

template <class Score>
struct HeapEntry {
    Score score;
    std::uint64_t index;
};

template <class Score>
class TopKHeap {
  public:
    TopKHeap(std::vector<HeapEntry<Score>>& slots, bool higher_is_better)
        : slot_(slots), higher_(higher_is_better) {}

    // a belongs nearer the top (the worst kept entry): only scores compare, and every comparison
    // with a NaN is false.
    bool outranks(Score a, Score b) const { return higher_ ? a < b : a > b; }
    bool better(Score a, Score b) const { return higher_ ? a > b : a < b; }

    void push_up(std::ptrdiff_t hole, std::ptrdiff_t top, HeapEntry<Score> v) {
        std::ptrdiff_t p = (hole - 1) / 2;
        while (hole > top && outranks(v.score, slot_[p].score)) {
            slot_[hole] = slot_[p];
            hole = p;
            p = (hole - 1) / 2;
        }
        slot_[hole] = v;
    }

    // On a tie between the children the right one is taken.
    void sift_down(std::ptrdiff_t hole, std::ptrdiff_t L, HeapEntry<Score> v) {
        const std::ptrdiff_t top = hole;
        std::ptrdiff_t c = hole;
        while (c < (L - 1) / 2) {
            c = 2 * c + 2;
            if (outranks(slot_[c - 1].score, slot_[c].score))
                --c;
            slot_[hole] = slot_[c];
            hole = c;
        }
        if (L % 2 == 0 && c == (L - 2) / 2) {
            c = 2 * c + 2;
            slot_[hole] = slot_[c - 1];
            hole = c - 1;
        }
        push_up(hole, top, v);
    }

    void make(std::ptrdiff_t L) {
        if (L < 2)
            return;
        for (std::ptrdiff_t p = (L - 2) / 2; p >= 0; --p)
            sift_down(p, L, slot_[p]);
    }

    void pop(std::ptrdiff_t L) {
        if (L < 2)
            return;
        const HeapEntry<Score> v = slot_[L - 1];
        slot_[L - 1] = slot_[0];
        sift_down(0, L - 1, v);
    }

    void push(std::ptrdiff_t L) { push_up(L - 1, 0, slot_[L - 1]); }

  private:
    std::vector<HeapEntry<Score>>& slot_;
    bool higher_;
};

// The kept entries in heap array order (the first is the worst kept); every entry in input
// order when k >= n. An equal score never replaces the top, so among ties the earlier stays.
template <class Score>
std::vector<HeapEntry<Score>> select_top_k(std::span<const Score> scores, std::size_t k,
                                           bool higher_is_better) {
    const std::size_t n = scores.size();
    std::vector<HeapEntry<Score>> slots;
    if (k == 0 || n == 0)
        return slots;
    if (k >= n) {
        slots.reserve(n);
        for (std::size_t j = 0; j < n; ++j)
            slots.push_back({scores[j], j});
        return slots;
    }
    slots.reserve(k);
    for (std::size_t j = 0; j < k; ++j)
        slots.push_back({scores[j], j});
    TopKHeap<Score> heap(slots, higher_is_better);
    const auto L = static_cast<std::ptrdiff_t>(k);
    heap.make(L);
    for (std::size_t j = k; j < n; ++j) {
        if (!heap.better(scores[j], slots[0].score))
            continue;
        heap.pop(L);
        slots[k - 1] = {scores[j], j};
        heap.push(L);
    }
    return slots;
}

} // namespace quendal_seqs::backend_generic
