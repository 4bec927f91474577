/*
 * Tests Sorsol, which draws a test of n questions from the ticked topics of a bank. Each test
 * loads a small bank, calls Sorsol with a topic selection, a random source and a function giving
 * the seed, then reads back the drawn indexes, their count and, in places, the keys and answer
 * marks. Scripted numbers pin the exact result for a worked example; the other tests use Lcg32 to
 * check the general rules over many seeds.
 */
#include "bank/drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>

#include "tests/bank_fixture.h"

using namespace vemsa;
using namespace vemsa::test;

namespace {

// Hands out a fixed sequence and remembers the seed it was given.
class FixedRng : public Veletlen {
  public:
    explicit FixedRng(std::vector<double> values) : values_(values.begin(), values.end()) {}
    void Seed(std::uint32_t seed) override { seed_ = seed; }
    // Takes the next value off the front. The queue must not be empty, so a draw may ask for no
    // more numbers than the test supplied.
    double Next() override {
        const double v = values_.front();
        values_.pop_front();
        return v;
    }
    std::uint32_t seed_ = 0;

  private:
    std::deque<double> values_;
};

// Topic 0 holds questions 0, 2, 3 and 5, topic 1 holds 1 and 4.
Bank Six() {
    std::vector<ForrasKerdes> qs;
    for (int t : {0, 1, 0, 0, 1, 0}) qs.push_back(Q(t, "q", {"+a", "-b"}));
    return Load(Source({"zero", "one"}, qs));
}

// One number per question of Six(), in bank order.
const std::vector<double> kRaw = {0.379939, 0.699908, 0.393546, 0.542883, 0.006073, 0.708507};

// Keeps the stored order, so the order checks below judge what Sorsol wrote.
std::vector<std::size_t> Indexes(const Bank& bank) {
    std::vector<std::size_t> out;
    for (const std::int32_t i : bank.Sorsolt) out.push_back(std::size_t(i));
    return out;
}

}  // namespace

TEST(Sorsol, WorkedExample) {
    struct Case {
        std::vector<bool> selected;
        std::int32_t n;
        std::vector<std::size_t> test;
    };
    // The n lowest keys win and are listed in bank order. With both topics ticked, 0.006073
    // (question 4) and 0.379939 (question 0) are the lowest, giving {0, 4}.
    for (const Case& c : {Case{{true, false}, 2, {0, 2}}, Case{{true, false}, 3, {0, 2, 3}},
                          Case{{true, true}, 2, {0, 4}}}) {
        Bank bank = Six();
        FixedRng rng(kRaw);
        Sorsol(bank, c.n, KivalasztasLista(c.selected), rng, [] { return 12345u; });
        EXPECT_EQ(rng.seed_, 12345u);
        EXPECT_EQ(bank.SorsoltDb, c.n);
        EXPECT_EQ(Indexes(bank), c.test);
        // Questions of an unticked topic get 1 added to their key, which puts them behind all the
        // ticked ones: question 4 goes from 0.006073 to 1.006073.
        if (!c.selected[1]) {
            const std::vector<double> keys = {0.379939, 1.699908, 0.393546,
                                              0.542883, 1.006073, 0.708507};
            for (std::size_t i = 0; i < keys.size(); ++i)
                EXPECT_EQ(bank.Kerdesek[i].Kulcs, keys[i]);
        }
    }
}

TEST(Sorsol, DrawsExactlyNOfSelectedTopicsInBankOrder) {
    std::vector<ForrasKerdes> qs;
    for (int i = 0; i < 40; ++i) qs.push_back(Q(i % 3, std::to_string(i), {"+a", "-b", "-c"}));
    Bank bank = Load(Source({"a", "b", "c"}, qs));
    const std::int32_t available = 14 + 13;  // topics 0 and 2
    Lcg32 rng;
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        // Marks every answer first, so the counts below show that a draw clears the marks of drawn
        // questions and leaves the rest alone.
        for (const auto& q : bank.Kerdesek) std::fill(q.Jelolt.begin(), q.Jelolt.end(), 1);
        // Runs through 1 to 27, so drawing every available question is covered too.
        const std::int32_t n = std::int32_t(1 + seed % available);
        Sorsol(bank, n, KivalasztasLista({true, false, true}), rng, [seed] { return seed; });
        ASSERT_EQ(bank.SorsoltDb, n);
        ASSERT_EQ(bank.Sorsolt.size(), std::size_t(n));
        const auto idx = Indexes(bank);
        ASSERT_TRUE(std::is_sorted(idx.begin(), idx.end()));
        ASSERT_EQ(std::adjacent_find(idx.begin(), idx.end()), idx.end());
        for (std::size_t i = 0; i < bank.Kerdesek.size(); ++i) {
            const TKerdesek& q = bank.Kerdesek[i];
            const bool drawn = std::binary_search(idx.begin(), idx.end(), i);
            ASSERT_TRUE(!drawn || q.Tema != 1);
            const auto marks = std::count(q.Jelolt.begin(), q.Jelolt.end(), 1);
            ASSERT_EQ(marks, drawn ? 0 : 3) << "marks of question " << i;
        }
    }
}

TEST(Sorsol, EveryQuestionEquallyLikely) {
    std::vector<ForrasKerdes> qs;
    for (int i = 0; i < 30; ++i) qs.push_back(Q(i % 2, "q"));
    Bank bank = Load(Source({"a", "b"}, qs));
    std::vector<int> hits(30, 0);
    Lcg32 rng;
    const int draws = 6000, n = 5;  // 15 selected questions, each expected 2000 times
    for (int s = 0; s < draws; ++s) {
        // Seeds come from the loop counter, so the hit counts repeat from run to run.
        Sorsol(bank, n, KivalasztasLista({true, false}), rng,
               [s] { return std::uint32_t(s) * 7919u; });
        for (auto i : Indexes(bank)) ++hits[i];
    }
    for (std::size_t i = 0; i < hits.size(); ++i) {
        if (i % 2) {
            EXPECT_EQ(hits[i], 0);
        } else {
            // Binomial sd is about 39: allow six of them.
            EXPECT_NEAR(hits[i], draws * n / 15, 240) << "question " << i;
        }
    }
}

TEST(Sorsol, SameSeedSameTest) {
    Bank bank = Six();
    Lcg32 rng;
    Sorsol(bank, 3, KivalasztasLista({true, true}), rng, [] { return 99u; });
    const auto first = Indexes(bank);
    // The generator has moved on since the first draw, so equal results need Sorsol to seed it
    // again.
    Sorsol(bank, 3, KivalasztasLista({true, true}), rng, [] { return 99u; });
    EXPECT_EQ(Indexes(bank), first);
}

TEST(Sorsol, RefusedRequestsKeepThePreviousTest) {
    Bank bank = Six();
    Lcg32 rng;
    Sorsol(bank, 2, KivalasztasLista({true, true}), rng, [] { return 1u; });
    const auto before = Indexes(bank);

    EXPECT_THROW(Sorsol(bank, 0, KivalasztasLista({true, true}), rng), SorsolHiba);
    EXPECT_THROW(Sorsol(bank, 5, KivalasztasLista({true, false}), rng), SorsolHiba);  // S = 4
    EXPECT_THROW(Sorsol(bank, 1, KivalasztasLista({false, false}), rng), SorsolHiba);
    // A selection with fewer items than the bank has topics.
    EXPECT_THROW(Sorsol(bank, 1, KivalasztasLista({true}), rng), ListaIndexHiba);
    // Four refused calls later, the count and the list are still those of the first draw.
    EXPECT_EQ(bank.SorsoltDb, 2);
    EXPECT_EQ(Indexes(bank), before);
}
