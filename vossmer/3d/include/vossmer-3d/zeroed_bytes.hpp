#pragma once
// A fixed-size byte array that starts all zero. A large one takes whole pages
// straight from the system, which come zeroed and hold no resident memory
// until written: a voxel grid of the whole world costs only the columns drawn
// into it, and nothing while the 3D view is never shown.

#include <cstddef>
#include <cstdint>

namespace vossmer::v3d {

class ZeroedBytes {
  public:
    ZeroedBytes() = default;
    explicit ZeroedBytes(std::size_t size);
    ZeroedBytes(const ZeroedBytes& other);
    ZeroedBytes& operator=(const ZeroedBytes& other);
    ZeroedBytes(ZeroedBytes&& other) noexcept;
    ZeroedBytes& operator=(ZeroedBytes&& other) noexcept;
    ~ZeroedBytes();

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::uint8_t& operator[](std::size_t i) { return data_[i]; }
    const std::uint8_t& operator[](std::size_t i) const { return data_[i]; }
    std::uint8_t* begin() { return data_; }
    std::uint8_t* end() { return data_ + size_; }
    const std::uint8_t* begin() const { return data_; }
    const std::uint8_t* end() const { return data_ + size_; }

    bool operator==(const ZeroedBytes& other) const;

  private:
    void release() noexcept;

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;  // pages of the system rather than the heap
};

}  // namespace vossmer::v3d
