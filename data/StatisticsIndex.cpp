/*
 * Keeps precomputed moments of sample blocks in levels, each summarising the one below, so that a
 * long run is answered mostly from entries. Extending makes room on every level, fills level 0
 * from samples or from entries worked out ahead, then folds upwards. A query reads raw samples at
 * its ends and climbs the levels towards the middle.
 */
#include "data/StatisticsIndex.h"

namespace {

Moments fold_entries(Moments m, const Moments* e, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) m = m.joined(e[i]);
    return m;
}

Moments fold_values(Moments m, const float* v, std::size_t n) {
    return n == 0 ? m : m.joined(moments_of(v, n));
}

} // namespace

StatisticsIndex::StatisticsIndex(std::size_t max_samples) {
    // Levels up to one whose entries are too few to be worth another.
    std::size_t entries = max_samples / block;
    // For 1,000,000 samples the counts run 3906, 244, then 15, which is below fanout, so two
    // levels are made.
    do {
        levels.emplace_back(entries + 1);
        entries /= fanout;
    } while (entries >= fanout);
}

bool StatisticsIndex::reserve(std::size_t n) {
    if (levels.empty()) return n < block;
    for (std::size_t k = 0, entries = n / block; k < levels.size(); ++k, entries /= fanout)
        if (!levels[k].reserve(entries)) return false;
    return true;
}

void StatisticsIndex::work_out(const float* values, std::size_t from, std::size_t to, Ahead& out) {
    out.work_out(values, from, to, block, moments_of);
}

bool StatisticsIndex::extend(const float* values, std::size_t n) {
    return extend(values, n, nullptr);
}

bool StatisticsIndex::extend(const float* values, std::size_t n, const Ahead* ahead) {
    // Room on every level first, so that a refusal leaves the index as it was.
    if (!reserve(n)) return false;
    if (levels.empty()) return true;
    ReservedArray<Moments>& first = levels[0];
    // Starts after the entries already taken in, which stay untouched; new ones lie beyond the
    // size until grow_by counts them.
    for (std::size_t e = first.size(); e < n / block; ++e) {
        const Moments* known = ahead ? ahead->find(e) : nullptr;
        first.data()[e] = known ? *known : moments_of(values + e * block, block);
    }
    // An n below what is already covered would wrap the unsigned difference.
    if (n / block > first.size()) first.grow_by(n / block - first.size());
    for (std::size_t k = 1; k < levels.size(); ++k) {
        ReservedArray<Moments>& below = levels[k - 1];
        ReservedArray<Moments>& level = levels[k];
        const std::size_t done = below.size() / fanout;
        for (std::size_t e = level.size(); e < done; ++e)
            level.data()[e] = fold_entries({}, below.data() + e * fanout, fanout);
        level.grow_by(done - level.size());
    }
    return true;
}

Moments StatisticsIndex::moments(const float* values, std::size_t i, std::size_t j) const {
    if (j - i <= 2 * block || levels.empty()) return fold_values({}, values + i, j - i);
    // Whole entries [a, b) of the level in hand; the samples outside them raw.
    std::size_t a = (i + block - 1) / block, b = j / block;
    Moments m = fold_values({}, values + i, a * block - i);
    m = fold_values(m, values + b * block, j - b * block);
    for (std::size_t k = 0;; ++k) {
        const Moments* level = levels[k].data();
        if (k + 1 == levels.size() || b - a <= 2 * fanout) return fold_entries(m, level + a, b - a);
        // For samples [100, 10000) a is 1 and b is 39: level 0 gives entries 1 to 15 and 32 to 38,
        // and level 1 gives its entry 1 for those between.
        const std::size_t up_a = (a + fanout - 1) / fanout, up_b = b / fanout;
        m = fold_entries(m, level + a, up_a * fanout - a);
        m = fold_entries(m, level + up_b * fanout, b - up_b * fanout);
        a = up_a;
        b = up_b;
    }
}
