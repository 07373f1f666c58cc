/*
 * Gives `Box` value semantics over a heap-held payload: copies duplicate the pointee, moves hand
 * over the pointer, and equality compares contents. A type holding a `Box` can therefore be copied
 * and compared like a plain value.
 */
#include "florvane-app/box.hpp"

#include <florvane-app/ensemble_sample.hpp>
#include <florvane-sim/phase_matrix.hpp>
#include <qelt-config/config.hpp>

namespace florvane {

template <class T>
Box<T>::Box(T value) : value_(std::make_unique<T>(std::move(value))) {}

template <class T>
Box<T>::Box(const Box& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}

template <class T>
Box<T>::Box(Box&& other) noexcept = default;

template <class T>
Box<T>& Box<T>::operator=(const Box& other) {
    if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
    return *this;
}

template <class T>
Box<T>& Box<T>::operator=(Box&& other) noexcept = default;

template <class T>
Box<T>::~Box() = default;

template <class T>
bool Box<T>::operator==(const Box& other) const {
    // Two empty boxes are equal and an empty box never equals a full one; only two full boxes
    // compare their payloads.
    if (!value_ || !other.value_) return value_ == other.value_;
    return *value_ == *other.value_;
}

// The boxed payloads of `Msg`.
template class Box<qelt::QeltConfig>;
// The member definitions live in this file, so only these explicitly instantiated payloads link.
template class Box<EnsembleSample>;
template class Box<PhaseMatrix>;

}  // namespace florvane
