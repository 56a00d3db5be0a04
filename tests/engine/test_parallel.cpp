// The row-band pool when several threads run rows at once, as an export's workers and
// the window's render do.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/processing/parallel.h"

namespace {

// A row's value depends only on the row and the caller's seed; the work per row is
// large enough for bands of different callers to overlap in time.
uint32_t RowValue(int seed, int y) {
    uint32_t h = uint32_t(seed) * 2654435761u + uint32_t(y);
    for (int i = 0; i < 2000; ++i) h = h * 1664525u + 1013904223u;
    return h;
}

// Rows [0, rows) with the caller's thread count; progress must come 1..rows in order,
// on the calling thread.
std::vector<uint32_t> RunRows(int seed, int rows, int threads, bool nested, bool& progressInOrder) {
    IEThreadScope scope(threads);
    std::vector<uint32_t> out(size_t(rows), 0);
    std::vector<int> hits(size_t(rows), 0);
    const std::thread::id caller = std::this_thread::get_id();
    int expected = 1;
    progressInOrder = true;
    IEParallelRows(
        rows,
        [&](int y) {
            ++hits[size_t(y)];
            uint32_t v = RowValue(seed, y);
            if (nested) {
                // A parallel call inside a band runs inline on that thread.
                std::atomic<uint32_t> inner{0};
                IEParallelRows(8, [&](int x) { inner += uint32_t(x); });
                v += inner;
            }
            out[size_t(y)] = v;
        },
        [&](int n) { progressInOrder = progressInOrder && n == expected++ && std::this_thread::get_id() == caller; });
    progressInOrder = progressInOrder && expected == rows + 1;
    for (int h : hits) EXPECT_EQ(h, 1) << "every row runs exactly once";
    return out;
}

}  // namespace

TEST(RowBands, ConcurrentCallersGetTheSingleThreadedRows) {
    constexpr int kCallers = 4, kRounds = 5, kRows = 301;
    for (bool nested : {false, true}) {
        std::vector<std::vector<uint32_t>> expected;
        for (int c = 0; c < kCallers; ++c) {
            bool inOrder = false;
            expected.push_back(RunRows(c, kRows, 1, nested, inOrder));
        }
        std::vector<std::vector<std::vector<uint32_t>>> got(kCallers);
        std::vector<int> ordered(kCallers, 1);
        {
            std::vector<std::jthread> callers;
            for (int c = 0; c < kCallers; ++c)
                callers.emplace_back([&, c] {
                    for (int r = 0; r < kRounds; ++r) {
                        bool inOrder = false;
                        got[size_t(c)].push_back(RunRows(c, kRows, 2 + (c + r) % 3, nested, inOrder));
                        ordered[size_t(c)] &= inOrder ? 1 : 0;
                    }
                });
        }
        for (int c = 0; c < kCallers; ++c) {
            EXPECT_TRUE(ordered[size_t(c)]) << "caller " << c << " nested " << nested;
            for (const auto& rows : got[size_t(c)]) EXPECT_EQ(rows, expected[size_t(c)]) << "caller " << c;
        }
    }
}

TEST(RowBands, OneCallersExceptionLeavesTheOthersAlone) {
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0}, rounds{0};
    std::atomic<uint32_t> sink{0};
    std::jthread steady([&] {
        IEThreadScope scope(3);
        const std::vector<uint32_t> expected = [] {
            std::vector<uint32_t> v(200);
            for (int y = 0; y < 200; ++y) v[size_t(y)] = RowValue(7, y);
            return v;
        }();
        while (!stop || rounds < 3) {
            std::vector<uint32_t> out(200);
            IEParallelRows(200, [&](int y) { out[size_t(y)] = RowValue(7, y); });
            if (out != expected) ++wrong;
            ++rounds;
        }
    });
    {
        IEThreadScope scope(3);
        for (int i = 0; i < 20; ++i)
            EXPECT_THROW(IEParallelRows(200,
                                        [&](int y) {
                                            sink += RowValue(1, y);
                                            if (y == 150) throw std::runtime_error("row failed");
                                        }),
                         std::runtime_error);
    }
    stop = true;
    steady.join();
    EXPECT_EQ(wrong, 0);
}
