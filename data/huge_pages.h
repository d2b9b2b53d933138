#pragma once

#include <cstddef>
#include <vector>

// Large sample arrays are filled page by page, and each first touch of a page
// costs a fault, which is dear on virtual machines: asks for pages of 2 MiB
// over [data, data + bytes) where the system offers them on request. Call it
// on fresh memory, before it is written. Does nothing below 4 MiB.
void advise_huge_pages(void* data, std::size_t bytes);

// A copy of `samples` in memory so advised.
std::vector<float> copy_samples(const std::vector<float>& samples);
