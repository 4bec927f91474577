/*
 * Checks the topic and question stores of a Forras by comparing each edit with a result worked out
 * another way. The first two tests flatten a bank into one string with Shape and compare it with a
 * written expectation. The last two load an encoded bank, then apply the same random edit to the
 * store and to a plain vector. The two sides must agree after every step, so an edit added to one
 * side needs its twin on the other.
 */
#include "bank/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "bank/loader.h"
#include "tests/bank_fixture.h"

using namespace vemsa;
using namespace vemsa::test;

namespace {

// Topics A, B, C (B twice by name in another bank below); questions a1 b1 a2 c1 b2.
Forras Sample() {
    // The first argument of Q is an index into the topic list, so Q(2, "c1") belongs to C. Topics
    // are interleaved, which makes an edit that assumes questions are grouped by topic show up in
    // the shape.
    return Source({"A", "B", "C"}, {Q(0, "a1", {"+x"}), Q(1, "b1"), Q(0, "a2"), Q(2, "c1"),
                                    Q(1, "b2", {"-y", "+z"})});
}

// "topic:text" of every question in bank order, and the declared counts.
std::string Shape(const Forras& f) {
    std::string s;
    for (const auto& q : f.kerdesek)
        s += std::string(f.temak[std::size_t(q.tema)].nev) + ":" + std::string(q.szoveg) + " ";
    // The counts come from the stored db fields and are not recounted, so an edit that forgets to
    // update them changes the string. The untouched sample gives "A:a1 B:b1 A:a2 C:c1 B:b2 | A=2
    // B=2 C=1".
    s += "|";
    for (const auto& t : f.temak) s += " " + std::string(t.nev) + "=" + std::to_string(t.db);
    return s;
}

}  // namespace

TEST(Model, EditsKeepTopicsNumbersAndCountsRight) {
    struct Case {
        const char* name;
        void (*edit)(Forras&);
        std::string shape;
    };
    // Topic edits must renumber the questions too. Moving topic 0 to place 2 turns A from 0 into
    // 2, B from 1 into 0 and C from 2 into 1, while the questions stay in order and keep their
    // topic names.
    const std::vector<Case> cases = {
        {"remove topic", [](Forras& f) { f.TorolTema(0); }, "B:b1 C:c1 B:b2 | B=2 C=1"},
        {"move topic forward", [](Forras& f) { f.MozgatTema(0, 2); },
         "A:a1 B:b1 A:a2 C:c1 B:b2 | B=2 C=1 A=2"},
        {"move topic back", [](Forras& f) { f.MozgatTema(2, 0); },
         "A:a1 B:b1 A:a2 C:c1 B:b2 | C=1 A=2 B=2"},
        {"new question", [](Forras& f) { f.UjKerdes(1, Q(2, "c0")); },
         "A:a1 C:c0 B:b1 A:a2 C:c1 B:b2 | A=2 B=2 C=2"},
        {"remove question", [](Forras& f) { f.TorolKerdes(4); },
         "A:a1 B:b1 A:a2 C:c1 | A=2 B=1 C=1"},
        {"move question", [](Forras& f) { f.MozgatKerdes(0, 4); },
         "B:b1 A:a2 C:c1 B:b2 A:a1 | A=2 B=2 C=1"},
        {"question to another topic", [](Forras& f) { f.AthelyezKerdes(0, 2); },
         "C:a1 B:b1 A:a2 C:c1 B:b2 | A=1 B=2 C=2"},
        {"new topic", [](Forras& f) { f.UjTema("D"); },
         "A:a1 B:b1 A:a2 C:c1 B:b2 | A=2 B=2 C=1 D=0"},
        {"out of range is no edit",
         [](Forras& f) {
             // Valid topics are 0 to 2 and valid questions 0 to 4. MozgatTema and AthelyezKerdes
             // get one good index and one bad one, and must still change nothing.
             f.TorolTema(9);
             f.MozgatTema(0, 9);
             f.TorolKerdes(9);
             f.MozgatKerdes(9, 0);
             f.AthelyezKerdes(0, 9);
         },
         "A:a1 B:b1 A:a2 C:c1 B:b2 | A=2 B=2 C=1"},
    };
    for (const auto& c : cases) {
        Forras f = Sample();
        c.edit(f);
        EXPECT_EQ(Shape(f), c.shape) << c.name;
        // Recounting a copy from its questions checks the counts independently of the expected
        // strings.
        Forras recounted = f;
        recounted.SzamolDb();
        EXPECT_EQ(Shape(recounted), Shape(f)) << c.name;
    }
}

TEST(Model, MergesTopicsByNameAndIndexesThem) {
    Forras f = Sample();
    // B appears twice here, so local topics 0 and 2 both map to topic 1 of the sample, while D is
    // new and becomes topic 3.
    Forras other = Source({"B", "D", "B"}, {Q(0, "b3"), Q(1, "d1"), Q(2, "b4"), Q(1, "d2")});
    f.Egyesit(other);
    EXPECT_EQ(Shape(f), "A:a1 B:b1 A:a2 C:c1 B:b2 B:b3 D:d1 B:b4 D:d2 | A=2 B=4 C=1 D=2");
    const auto index = f.TemankentiKerdesek();
    // Positions in the merged question list: b1 at 1, b2 at 4, b3 at 5 and b4 at 7.
    EXPECT_EQ(index[1], (std::vector<std::size_t>{1, 4, 5, 7}));
    EXPECT_EQ(index[3], (std::vector<std::size_t>{6, 8}));
    EXPECT_EQ(f.kerdesek[4].valaszok.size(), 2u);

    // Many at once is the same as one after the other.
    Forras third = Source({"E", "D"}, {Q(1, "d3"), Q(0, "e1")});
    Forras many = Sample();
    // The list holds copies, so third is still intact for the one-by-one merge after parts has
    // been moved away.
    std::vector<Forras> parts{other, third};
    many.EgyesitMind(std::move(parts));
    f.Egyesit(third);
    EXPECT_EQ(Shape(many), Shape(f));
    EXPECT_EQ(Shape(many),
              "A:a1 B:b1 A:a2 C:c1 B:b2 B:b3 D:d1 B:b4 D:d2 D:d3 E:e1 | A=2 B=4 C=1 D=3 E=1");
}

// The question store against a plain vector under random edits, starting from a loaded
// image: edited and added questions get records of their own, views read either kind, and a
// copy keeps what it had while the original goes on.
TEST(Model, QuestionStoreFollowsAVectorThroughEdits) {
    // The fixed seed repeats the same edits on each run with the same standard library, so a
    // reported step number can be reached again.
    std::mt19937 gen(18);
    std::vector<ForrasKerdes> ref;
    for (int i = 0; i < 40; ++i)
        ref.push_back(Q(i % 3, "q" + std::to_string(i), {"+a" + std::to_string(i), "-b"}));
    Forras f;
    ASSERT_TRUE(BeolvasForras(f, Bytes(Kodol(Source({"A", "B", "C"}, ref)))).ok());
    auto same = [&](const KerdesTar& t, const std::vector<ForrasKerdes>& v) {
        std::vector<ForrasKerdes> got;
        for (const auto q : t) got.push_back(q);
        return got == v;
    };
    // Gives an index from 0 to n - 1. With n = 0 the subtraction would wrap around, hence the
    // loop's check that ref is not empty.
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(gen);
    };
    for (int step = 0; step < 2000 && !ref.empty(); ++step) {
        const std::size_t i = pick(ref.size()), j = pick(ref.size());
        switch (pick(7)) {
            case 0: {
                ForrasKerdes q = Q(std::int32_t(pick(3)), std::string(pick(300), 'n'), {"+x"});
                f.kerdesek.insert(i, q);
                ref.insert(ref.begin() + std::ptrdiff_t(i), q);
                break;
            }
            case 1:
                // Kivesz returns the removed record, so it has to be compared before ref drops its
                // own.
                EXPECT_EQ(f.kerdesek.Kivesz(i), ref[i]);
                ref.erase(ref.begin() + std::ptrdiff_t(i));
                break;
            case 2: {
                ForrasKerdes q = ref[i];
                q.valaszok.push_back({0, "c" + std::to_string(step)});
                f.kerdesek.Csere(i, q);
                ref[i] = q;
                break;
            }
            case 3:
                f.kerdesek.swap(i, j);
                std::swap(ref[i], ref[j]);
                break;
            case 4:
                // The element ends up at index j and those between shift by one. In a b c d e,
                // moving 1 to 3 gives a c d b e, and moving 3 to 1 gives a d b c e. Equal indexes
                // rotate nothing.
                f.kerdesek.Mozgat(i, j);
                if (i < j)
                    std::rotate(ref.begin() + std::ptrdiff_t(i),
                                ref.begin() + std::ptrdiff_t(i) + 1,
                                ref.begin() + std::ptrdiff_t(j) + 1);
                else
                    std::rotate(ref.begin() + std::ptrdiff_t(j), ref.begin() + std::ptrdiff_t(i),
                                ref.begin() + std::ptrdiff_t(i) + 1);
                break;
            case 5: {
                const auto tema = std::int32_t(pick(3));
                // The predicate reads the topic at position k from the very store being filtered,
                // so k has to mean the position before anything is removed.
                auto taken = f.kerdesek.KiveszHa(
                    [&](std::size_t k) { return f.kerdesek.Temak()[k] == tema; });
                std::vector<ForrasKerdes> kept;
                // n advances only on a match, which requires the taken records to come in their
                // original order.
                for (std::size_t k = 0, n = 0; k < ref.size(); ++k) {
                    if (ref[k].tema == tema)
                        EXPECT_EQ(taken[n++].second, ref[k]);
                    else
                        kept.push_back(ref[k]);
                }
                ASSERT_TRUE(same(f.kerdesek, kept));
                // ref was never changed in this case, so the check after the switch passes only if
                // each record returns to its old position.
                f.kerdesek.BeszurMind(taken);
                break;
            }
            case 6: {
                const KerdesTar copy = f.kerdesek;
                const auto before = ref;
                ForrasKerdes q = ref[i];
                q.szoveg += "!";
                f.kerdesek.Csere(i, q);
                f.kerdesek.push_back(q);
                ref[i] = q;
                ref.push_back(q);
                ASSERT_TRUE(same(copy, before));
                break;
            }
        }
        ASSERT_TRUE(same(f.kerdesek, ref)) << "step " << step;
    }
}

// The topic store against a plain vector under random renames, inserts, deletions and moves,
// starting from a loaded image: renamed and added names go to the store's own buffer, which
// is compacted as names are dropped, and a copy keeps what it had.
TEST(Model, TopicStoreFollowsAVectorThroughEdits) {
    std::mt19937 gen(20);
    std::vector<ForrasTema> ref;
    for (int i = 0; i < 30; ++i) ref.push_back({"t" + std::to_string(i), 0});
    Forras f;
    // A bank with topics and no questions must load as well.
    ASSERT_TRUE(BeolvasForras(f, Bytes(Kodol(Forras{ref, {}}))).ok());
    auto same = [](const TemaTar& t, const std::vector<ForrasTema>& v) {
        return std::vector<ForrasTema>(t.begin(), t.end()) == v;
    };
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(gen);
    };
    for (int step = 0; step < 3000; ++step) {
        const std::size_t i = pick(ref.size()), j = pick(ref.size());
        // Long names now and then, so that dropped ones pass the compaction's threshold.
        const std::string nev =
            std::string(pick(4) == 0 ? 100000 : pick(20), 'n') + std::to_string(step);
        switch (pick(6)) {
            case 0:
                // The step number serves as the count, so a count that gets separated from its
                // name is noticed.
                f.temak.insert(i, {nev, std::int32_t(step)});
                ref.insert(ref.begin() + std::ptrdiff_t(i), {nev, std::int32_t(step)});
                break;
            case 1:
                // The last topic is kept, because pick needs at least one element on the next
                // step.
                if (ref.size() > 1) {
                    f.temak.erase(i);
                    ref.erase(ref.begin() + std::ptrdiff_t(i));
                }
                break;
            case 2:
                f.temak.SetNev(i, nev);
                ref[i].nev = nev;
                break;
            case 3:
                // i and j may be equal, in which case a topic is renamed to its own name.
                f.temak.SetNev(i, f.temak[j].nev);  // a name of the store itself
                ref[i].nev = ref[j].nev;
                break;
            case 4:
                f.temak.Mozgat(i, j);
                if (i < j)
                    std::rotate(ref.begin() + std::ptrdiff_t(i),
                                ref.begin() + std::ptrdiff_t(i) + 1,
                                ref.begin() + std::ptrdiff_t(j) + 1);
                else
                    std::rotate(ref.begin() + std::ptrdiff_t(j), ref.begin() + std::ptrdiff_t(i),
                                ref.begin() + std::ptrdiff_t(i) + 1);
                break;
            case 5: {
                const TemaTar copy = f.temak;
                const auto before = ref;
                f.temak.SetNev(i, nev);
                // j may differ from i, so the copy is tested against a changed name and a changed
                // count, possibly on two topics.
                f.temak.SetDb(j, 7);
                ref[i].nev = nev;
                ref[j].db = 7;
                ASSERT_TRUE(same(copy, before));
                break;
            }
        }
        ASSERT_TRUE(same(f.temak, ref)) << "step " << step;
    }
    // Live names only, and a bounded share of dropped ones.
    std::size_t live = 0;
    for (const auto& t : ref) live += 4 + t.nev.size();
    // Thirty topics with live = 3000 may occupy 6000 + 2097152 + 480 = 2103632. Half the cases
    // write nev and a quarter of those names are long, so about 375 long names, some 37.5 million
    // characters, are written on average. Keeping all the dropped ones would normally break the
    // limit.
    EXPECT_LE(f.temak.Foglalt(), 2 * live + (std::size_t{2} << 20) + 16 * ref.size());
}
