// The batch forms run a conversion's per-point stages, each ending at a math
// call whose result the next stage needs, over a block of points before the
// next stage, so that the block's calls of one stage do not wait for each
// other (one point's calls form a chain that cannot overlap). Every point gets
// the same steps as a single call.
#pragma once

#include <cstddef>
#include <utility>

namespace vantro::projection {

// Enough calls of one stage to overlap, few enough for the stages' values to
// stay in the first-level cache.
inline constexpr size_t batch_block = 16;

// For each i in [0, count): a = first(i), b = second(a), then last(i, a, b).
template <class First, class Second, class Last>
inline void in_blocks(size_t count, First &&first, Second &&second, Last &&last)
{
    using A = decltype(first(size_t{}));
    using B = decltype(second(std::declval<const A &>()));
    A a[batch_block];
    B b[batch_block];
    for (size_t start = 0; start < count; start += batch_block) {
        const size_t n = count - start < batch_block ? count - start : batch_block;
        for (size_t j = 0; j < n; ++j)
            a[j] = first(start + j);
        for (size_t j = 0; j < n; ++j)
            b[j] = second(a[j]);
        for (size_t j = 0; j < n; ++j)
            last(start + j, a[j], b[j]);
    }
}

}  // namespace vantro::projection
