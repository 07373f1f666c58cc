/*
 * Owns a block of zero-filled bytes. Sizes of at least 1 MiB come from anonymous pages and smaller
 * ones come from calloc, with mapped_ recording which was used so release() can hand the block
 * back the matching way. Copies allocate fresh zeroed storage and copy the contents. Moves hand
 * the pointer over and leave the source empty with size 0.
 */
#include "vossmer-3d/zeroed_bytes.hpp"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace vossmer::v3d {

namespace {

// From this size on the bytes are pages of their own: below it the heap's
// zeroed blocks cost no more.
constexpr std::size_t kPagesFrom = std::size_t{1} << 20;

}  // namespace

ZeroedBytes::ZeroedBytes(std::size_t size) : size_(size) {
    if (size == 0) return;
    if (size >= kPagesFrom) {
        // Anonymous private mappings arrive zero-filled, so no memset is needed; if mmap fails the
        // code falls through to calloc.
        void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages != MAP_FAILED) {
            data_ = static_cast<std::uint8_t*>(pages);
            mapped_ = true;
            return;
        }
    }
    data_ = static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (data_ == nullptr) throw std::bad_alloc();
}

ZeroedBytes::ZeroedBytes(const ZeroedBytes& other) : ZeroedBytes(other.size_) {
    // Skipped for size 0, where the constructor allocated no storage.
    if (size_ != 0) std::memcpy(data_, other.data_, size_);
}

ZeroedBytes& ZeroedBytes::operator=(const ZeroedBytes& other) {
    // Building the copy first means a throwing allocation leaves *this untouched; the move
    // assignment then frees the old storage.
    if (this != &other) *this = ZeroedBytes(other);
    return *this;
}

ZeroedBytes::ZeroedBytes(ZeroedBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

ZeroedBytes& ZeroedBytes::operator=(ZeroedBytes&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

ZeroedBytes::~ZeroedBytes() {
    release();
}

void ZeroedBytes::release() noexcept {
    if (data_ == nullptr) return;
    // munmap needs the mapped length, so size_ must still hold the size that was passed to mmap.
    if (mapped_)
        munmap(data_, size_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

bool ZeroedBytes::operator==(const ZeroedBytes& other) const {
    // Two empty blocks compare equal without calling memcmp on pointers that may be null.
    return size_ == other.size_ && (size_ == 0 || std::memcmp(data_, other.data_, size_) == 0);
}

}  // namespace vossmer::v3d
