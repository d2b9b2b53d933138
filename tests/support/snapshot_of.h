#pragma once

#include "data/Samples.h"
#include "data/Snapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A snapshot of these samples (times, and the values of both channels),
// made where they were appended.
inline Snapshot snapshot_of(const std::vector<double>& t, const std::vector<float>& a,
                            const std::vector<float>& b) {
    auto store = std::make_shared<Samples>(t.size() + 1);
    EXPECT_TRUE(store->append(t.data(), a.data(), b.data(), t.size()));
    return Snapshot::of(store);
}
