#pragma once
// An owned value behind a pointer that copies deeply: large message payloads
// travel in one of these so that every message stays small, while a copy of a
// message is still a copy of its payload.

#include <memory>

namespace florvane {

// Defined for the boxed payloads of `Msg` only (src/box.cpp), so that this
// header needs no more than a declaration of the value's type. A moved-from
// box holds nothing; copying it gives another empty box.
template <class T>
class Box {
  public:
    explicit Box(T value);
    Box(const Box& other);
    Box(Box&& other) noexcept;
    Box& operator=(const Box& other);
    Box& operator=(Box&& other) noexcept;
    ~Box();

    bool has_value() const { return value_ != nullptr; }
    const T& operator*() const { return *value_; }
    T& operator*() { return *value_; }
    const T* operator->() const { return value_.get(); }
    T* operator->() { return value_.get(); }

    // Equal values (two empty boxes are equal).
    bool operator==(const Box& other) const;

  private:
    std::unique_ptr<T> value_;
};

}  // namespace florvane
