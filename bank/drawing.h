#pragma once
// Draws a test: every question gets a fresh random key, unselected topics are pushed behind
// by 1.0, and the n smallest keys, taken in bank order, form the test.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "bank/bank.h"

namespace vemsa {

// A topic number that the selection does not have.
class ListaIndexHiba : public std::out_of_range {
  public:
    explicit ListaIndexHiba(std::int32_t index);
};

// A request the drawing cannot satisfy (n outside 1 .. the questions of the selected topics).
class SorsolHiba : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

// The topic selection, read from the topic list once and then asked per question: asking the
// list itself for every question costs a million questions several seconds. Item t is
// topic t; a topic the list does not have throws ListaIndexHiba, as the list would.
class Kivalasztas {
  public:
    Kivalasztas() = default;
    explicit Kivalasztas(std::vector<bool> selected) : sel_(std::move(selected)) {}
    bool operator()(std::int32_t t) const {
        if (t < 0 || std::size_t(t) >= sel_.size()) throw ListaIndexHiba(t);
        return sel_[std::size_t(t)];
    }
    // The number of items the list had.
    std::size_t size() const { return sel_.size(); }

  private:
    std::vector<bool> sel_;
};

inline Kivalasztas KivalasztasLista(std::vector<bool> selected) {
    return Kivalasztas(std::move(selected));
}

class Veletlen {
  public:
    virtual ~Veletlen() = default;
    virtual void Seed(std::uint32_t seed) = 0;
    // The next value, in [0, 1).
    virtual double Next() = 0;
};

// Linear congruential generator modulo 2^32 with full period: no value repeats within 2^32
// steps, so keys of one drawing are distinct. Values are the state divided by 2^32.
class Lcg32 final : public Veletlen {
  public:
    void Seed(std::uint32_t seed) override { state_ = seed; }
    double Next() override {
        state_ = state_ * 134775813u + 1u;
        return double(state_) / 4294967296.0;
    }

  private:
    // Full period modulo 2^32 needs an odd increment and a multiplier of the form 4k + 1.
    static_assert(134775813u % 4 == 1);
    std::uint32_t state_ = 0;
};

// Milliseconds since local midnight.
using Ora = std::function<std::uint32_t()>;
std::uint32_t NapiIdoMs();

// The process-wide generator the program draws with.
Veletlen& Generator();

// Replaces bank.Sorsolt with n questions of the selected topics in bank order and clears
// their marks. On an error Sorsolt and SorsoltDb keep the previous test.
void Sorsol(Bank& bank, std::int32_t n, const Kivalasztas& selected, Veletlen& rng = Generator(),
            const Ora& ora = NapiIdoMs);

}  // namespace vemsa
