#pragma once
// The allocator of bitmap pixels. Large images (a photo is tens of megabytes) are
// placed on 2 MiB-aligned memory that the kernel is asked to back with huge pages:
// touching a fresh 24-megapixel image then costs a few dozen page faults instead of
// tens of thousands, which is most of the time of opening a JPEG.
#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

template <typename T>
struct TIEPixelAllocator {
    using value_type = T;
    static constexpr size_t kHugePage = size_t(2) << 20;
    static constexpr size_t kThreshold = size_t(4) << 20;

    TIEPixelAllocator() = default;
    template <typename U>
    TIEPixelAllocator(const TIEPixelAllocator<U>&) {}

    T* allocate(size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < kThreshold) return std::allocator<T>().allocate(n);
        const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* p = std::aligned_alloc(kHugePage, rounded);
        if (!p) throw std::bad_alloc();
        madvise(p, rounded, MADV_HUGEPAGE);  // a hint: without huge pages nothing changes
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) {
        if (n * sizeof(T) < kThreshold) return std::allocator<T>().deallocate(p, n);
        std::free(p);
    }
    template <typename U>
    bool operator==(const TIEPixelAllocator<U>&) const { return true; }
};
