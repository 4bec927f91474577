#pragma once
// An iterator over a container that makes its elements on the fly, as views handed out by
// value from operator[]: it keeps the container and an index, nothing of the element.

#include <cstddef>
#include <iterator>
#include <type_traits>

namespace vemsa {

template <class Tar, class Ref>
class IndexIterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::remove_const_t<Ref>;
    using difference_type = std::ptrdiff_t;
    using reference = Ref;
    IndexIterator() = default;
    IndexIterator(const Tar* t, std::size_t i) : t_(t), i_(i) {}
    Ref operator*() const { return (*t_)[i_]; }
    IndexIterator& operator++() { return ++i_, *this; }
    IndexIterator operator++(int) { return {t_, i_++}; }
    IndexIterator operator+(difference_type n) const { return {t_, i_ + std::size_t(n)}; }
    difference_type operator-(const IndexIterator& o) const { return difference_type(i_ - o.i_); }
    friend bool operator==(const IndexIterator& a, const IndexIterator& b) { return a.i_ == b.i_; }

  private:
    const Tar* t_ = nullptr;
    std::size_t i_ = 0;
};

}  // namespace vemsa
