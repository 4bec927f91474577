#include "results/jelentes.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "bank/codepage.h"
#include "results/abc.h"

namespace vemsa::results {

const char* const kMegvaltozott = "a kérdés azóta megváltozott";

namespace {

struct SvHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using Szotar = std::unordered_map<std::string, int, SvHash, std::equal_to<>>;
using Halmaz = std::unordered_set<std::string, SvHash, std::equal_to<>>;

std::string Utf8(std::string_view bank) {
    return cp1250::ToUtf8(cp1250::Display(bank));
}

// Mean and spread in one pass (Welford), steady over 10^5 values.
struct Futo {
    std::int64_t n = 0;
    double atlag = 0, m2 = 0;
    void Add(double v) {
        ++n;
        const double d = v - atlag;
        atlag += d / double(n);
        m2 += d * (v - atlag);
    }
    double Szoras() const { return n > 0 ? std::sqrt(m2 / double(n)) : 0.0; }
};

struct Teszt {
    std::string azon, nev;
    std::int32_t jo = 0, ossz = 0;
    // Share answered right: of the test, or with a topic chosen of that topic's part, which
    // then ranks the groups and is the rest the questions correlate with.
    double pont = 0;
    int csoport = 0;                                  // +1 upper, -1 lower
    std::int32_t temaJo = -1, temaOssz = 0;           // the chosen topic's part, -1 when absent
    std::vector<std::pair<std::int32_t, int>> temak;  // topic index -> name id
    // With a topic chosen, its questions' places in the test and whether right: the n-th of
    // the topic's questions is an item of the reliability, whatever order they come in.
    std::vector<std::pair<std::int64_t, bool>> temaKerdesek;
    std::string kezdet;                          // with the matrix only
    std::vector<std::pair<int, bool>> valaszok;  // with the matrix only: question, right
};

struct Elem {
    std::string hash;
    std::int32_t tema = 0;
    int temaNev = -1;
    std::int64_t hely = 0;
    // The earliest test (and its place there) that drew it: the order of the report and the
    // place and topic shown never depend on the order a source hands the tests over in.
    std::pair<int, std::int64_t> elso{0, 0};
    std::int64_t n = 0, jo = 0, fn = 0, fj = 0, an = 0, aj = 0;
    // Sums for the correlation of the item (x, 0 or 1) with the rest of its test (y).
    std::int64_t rn = 0;
    double sx = 0, sy = 0, syy = 0, sxy = 0;
    // How many tests had each rest score (right of L = length - 1), per L: the largest
    // covariance possible pairs the rights with the highest rests.
    std::vector<std::pair<std::int32_t, std::vector<std::int64_t>>> maradek;
    std::vector<std::int64_t> tf, ta, tm;  // ticks of each answer: upper, lower, all
    std::string szoveg, helyes;
    std::vector<std::string> valaszok;
};

}  // namespace

// The computation every source feeds: first the tests (ranked into groups), then their
// questions one by one.
class Gyujto {
  public:
    explicit Gyujto(const JelentesBeallitas& b) : b_(b) {
        if (!b_.tema.empty()) temaSzuro_ = Nev(b_.tema);
        valtozatok_ = b_.bank != nullptr || !b_.bankSha256.empty();
        if (b_.bank)
            for (const auto& q : b_.bank->kerdesek) ismert_.insert(KerdesHash(q));
    }

    bool Valtozatok() const { return valtozatok_; }
    void ValtozatKerdes(std::string_view sha, std::string_view hash) {
        if (!valtozatok_ || dontott_) return;
        auto it = valtozatKerdesei_.find(sha);
        if (it == valtozatKerdesei_.end())
            it = valtozatKerdesei_.emplace(std::string(sha), std::set<std::string, std::less<>>())
                     .first;
        if (it->second.find(hash) == it->second.end()) it->second.emplace(hash);
    }

    // The test's index, or -1 when the filters leave it out.
    int Teszt(std::string_view kezdet, std::string_view azon, std::string_view nev, std::int32_t jo,
              std::int32_t ossz, std::string_view bankSha, std::string_view bankUtvonal) {
        if (ossz <= 0 || jo < 0 || jo > ossz) return -1;
        // ISO times order as text; a bare date is before every time of that day.
        if (!b_.tol.empty() && kezdet < std::string_view(b_.tol)) return -1;
        if (!BankSzuro(b_, bankSha, bankUtvonal) || (valtozatok_ && !Elfogadott(bankSha))) {
            ++masBankbol_;
            return -1;
        }
        struct Teszt t;
        t.azon = azon;
        t.nev = nev;
        t.jo = jo;
        t.ossz = ossz;
        t.pont = double(jo) / double(ossz);
        if (b_.matrix) t.kezdet = kezdet;
        tesztek_.push_back(std::move(t));
        return int(tesztek_.size() - 1);
    }

    void Tema(int t, std::int32_t tema, std::string_view nev, std::int32_t jo, std::int32_t ossz) {
        if (t < 0) return;
        const int id = Nev(nev);
        auto& x = tesztek_[std::size_t(t)];
        x.temak.push_back({tema, id});
        if (ossz <= 0 || jo < 0 || jo > ossz || (temaSzuro_ >= 0 && id != temaSzuro_)) return;
        temaStat_.resize(nevek_.size());
        temaStat_[std::size_t(id)].Add(100.0 * jo / ossz);
        if (temaSzuro_ >= 0) {
            // One topic at two indices of a test (an edited bank) is one part of it.
            x.temaJo = std::max(x.temaJo, 0) + jo;
            x.temaOssz += ossz;
        }
    }

    // The tests the figures are about: all, or with a topic chosen those that drew from it.
    bool Bent(const struct Teszt& t) const { return temaSzuro_ < 0 || t.temaJo >= 0; }
    std::int32_t Jo(const struct Teszt& t) const { return temaSzuro_ < 0 ? t.jo : t.temaJo; }
    std::int32_t Ossz(const struct Teszt& t) const { return temaSzuro_ < 0 ? t.ossz : t.temaOssz; }

    // The upper and the lower group: the best and the worst tests by score, the same number
    // in each; ties keep the order the tests came in (oldest first).
    void Rangsor() {
        std::vector<int> rend;
        for (std::size_t i = 0; i < tesztek_.size(); ++i) {
            auto& t = tesztek_[i];
            if (!Bent(t)) continue;
            t.pont = double(Jo(t)) / double(Ossz(t));
            rend.push_back(int(i));
        }
        std::stable_sort(rend.begin(), rend.end(), [this](int a, int b) {
            return tesztek_[std::size_t(a)].pont > tesztek_[std::size_t(b)].pont;
        });
        const std::size_t n = rend.size();
        std::size_t g = std::size_t(std::floor(b_.csoportArany * double(n) + 0.5));
        g = std::min(g, n / 2);
        csoport_ = std::int64_t(g);
        for (std::size_t i = 0; i < g; ++i) {
            tesztek_[std::size_t(rend[i])].csoport = 1;
            tesztek_[std::size_t(rend[n - 1 - i])].csoport = -1;
        }
    }

    // Adds one answered question of test t; true when its hash is new, and the caller then
    // gives its texts by Reszlet(elem, …).
    bool Kerdes(int t, std::int64_t sorszam, std::int32_t tema, std::int64_t hely,
                std::string_view hash, std::string_view jelolt, bool jo, int& elem) {
        if (t < 0) return false;
        const auto& x = tesztek_[std::size_t(t)];
        int temaNev = -1;
        for (const auto& [i, id] : x.temak)
            if (i == tema) temaNev = id;
        if (temaSzuro_ >= 0 && temaNev != temaSzuro_) return false;
        bool uj = false;
        // A question is mostly at the place it was at before: one look there, and the
        // hashed lookup only when it is not.
        int* gyors = nullptr;
        if (hely >= 1 && hely <= kHelyMemo) {
            if (helyen_.size() < std::size_t(hely)) helyen_.resize(std::size_t(hely), -1);
            gyors = &helyen_[std::size_t(hely - 1)];
        }
        if (gyors && *gyors >= 0 && elemek_[std::size_t(*gyors)].hash == hash &&
            elemek_[std::size_t(*gyors)].tema == tema) {
            elem = *gyors;
        } else {
            // The identity is the record's: one text in two topics, or at two places, is two
            // questions.
            std::string kulcs(hash);
            kulcs += '\x1f';
            kulcs += std::to_string(tema);
            kulcs += '\x1f';
            kulcs += std::to_string(hely);
            auto it = index_.find(kulcs);
            if (it == index_.end()) {
                it = index_.emplace(std::move(kulcs), int(elemek_.size())).first;
                Elem e;
                e.hash = hash;
                e.tema = tema;
                e.temaNev = temaNev;
                e.hely = hely;
                e.elso = {t, sorszam};
                elemek_.push_back(std::move(e));
                uj = true;
            }
            elem = it->second;
            if (gyors) *gyors = elem;
        }
        Elem& e = elemek_[std::size_t(elem)];
        if (std::pair(t, sorszam) < e.elso) {
            e.elso = {t, sorszam};
            e.temaNev = temaNev;
        }
        const int xi = jo ? 1 : 0;
        if (b_.matrix) tesztek_[std::size_t(t)].valaszok.push_back({elem, jo});
        // The places right, for the reliability: tests of each length apart.
        if (temaSzuro_ >= 0) {
            tesztek_[std::size_t(t)].temaKerdesek.push_back({sorszam, jo});
        } else if (jo && sorszam >= 1 && sorszam <= x.ossz) {
            // Mostly one length: the map is looked up only when it changes.
            if (x.ossz != utolsoHossz_) {
                utolsoHossz_ = x.ossz;
                utolso_ = &helyenJo_[x.ossz];
                if (utolso_->size() < std::size_t(x.ossz)) utolso_->resize(std::size_t(x.ossz));
            }
            ++(*utolso_)[std::size_t(sorszam - 1)];
        }
        ++e.n;
        e.jo += xi;
        if (x.csoport > 0) {
            ++e.fn;
            e.fj += xi;
        } else if (x.csoport < 0) {
            ++e.an;
            e.aj += xi;
        }
        // Corrected: the rest of the test without this item, as a share so that tests of
        // different lengths compare (for tests of one length the same r as the raw rest score).
        if (Ossz(x) > 1) {
            const std::int32_t L = Ossz(x) - 1;
            const double y = double(Jo(x) - xi) / double(L);
            auto m = e.maradek.begin();
            while (m != e.maradek.end() && m->first != L) ++m;
            if (m == e.maradek.end())
                m = e.maradek.insert(m, {L, std::vector<std::int64_t>(std::size_t(L) + 1, 0)});
            ++m->second[std::size_t(std::clamp(Jo(x) - xi, 0, L))];
            ++e.rn;
            e.sx += xi;
            e.sy += y;
            e.syy += y * y;
            e.sxy += xi * y;
        }
        std::size_t at = 0;
        while (at < jelolt.size()) {
            std::size_t v = 0;
            while (at < jelolt.size() && jelolt[at] >= '0' && jelolt[at] <= '9' && v < 100000)
                v = v * 10 + std::size_t(jelolt[at++] - '0');
            while (at < jelolt.size() && (jelolt[at] < '0' || jelolt[at] > '9')) ++at;
            if (v < 1 || v > 1000) continue;
            if (e.tm.size() < v) {
                e.tm.resize(v);
                e.tf.resize(v);
                e.ta.resize(v);
            }
            ++e.tm[v - 1];
            if (x.csoport > 0) ++e.tf[v - 1];
            if (x.csoport < 0) ++e.ta[v - 1];
        }
        return uj;
    }

    // "HASH/TOPIC/PLACE/RIGHT/TICKED;" per question, as ValaszSor writes it.
    template <class Uj>
    void Valaszok(int t, std::string_view sor, const Uj& uj) {
        if (t < 0) return;
        std::size_t at = 0;
        std::int64_t sorszam = 0;
        auto szam = [](std::string_view v) {
            std::int64_t n = 0;
            for (char c : v)
                if (c >= '0' && c <= '9' && n < (std::int64_t(1) << 40)) n = n * 10 + (c - '0');
            return n;
        };
        while (at < sor.size()) {
            const std::size_t end = std::min(sor.find(';', at), sor.size());
            const std::string_view q = sor.substr(at, end - at);
            at = end + 1;
            ++sorszam;
            std::string_view f[5];
            std::size_t from = 0;
            for (int i = 0; i < 5; ++i) {
                const std::size_t slash = i < 4 ? q.find('/', from) : q.size();
                if (slash == std::string_view::npos) break;
                f[i] = q.substr(from, slash - from);
                from = slash + 1;
            }
            if (f[0].empty()) continue;
            int e = -1;
            if (Kerdes(t, sorszam, std::int32_t(szam(f[1])), szam(f[2]), f[0], f[4], f[3] == "1",
                       e))
                uj(e, sorszam);
        }
    }

    void Reszlet(int elem, std::string szoveg, std::vector<std::string> valaszok,
                 std::string helyes) {
        Elem& e = elemek_[std::size_t(elem)];
        e.szoveg = std::move(szoveg);
        e.valaszok = std::move(valaszok);
        e.helyes = std::move(helyes);
    }

    Jelentes Kesz() {
        Jelentes j;
        j.bankkal = b_.bank != nullptr;
        j.csoportMeret = csoport_;
        j.masBankbol = masBankbol_;
        Futo ossz;
        std::vector<std::string> sorrend;
        std::unordered_map<std::string, std::pair<Futo, std::string>> jeloltek;
        for (const auto& t : tesztek_) {
            if (!Bent(t)) continue;
            ossz.Add(100.0 * t.pont);
            auto [it, uj] = jeloltek.try_emplace(t.azon);
            if (uj) sorrend.push_back(t.azon);
            it->second.first.Add(100.0 * t.pont);
            if (!t.nev.empty()) it->second.second = t.nev;
        }
        j.tesztek = ossz.n;
        j.atlag = ossz.atlag;
        j.szoras = ossz.Szoras();
        Megbizhatosag(j);
        for (const auto& azon : sorrend) {
            const auto& [f, nev] = jeloltek[azon];
            j.jeloltek.push_back({nev.empty() ? azon : nev, azon, f.n, f.atlag, f.Szoras()});
        }
        {
            // In the order of a Hungarian register ("Farkas Áron" before "Farkas Gergő").
            std::vector<std::pair<std::string, std::size_t>> kulcs;
            for (std::size_t i = 0; i < j.jeloltek.size(); ++i)
                kulcs.emplace_back(AbcKulcs(j.jeloltek[i].nev), i);
            std::stable_sort(kulcs.begin(), kulcs.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            std::vector<CsoportStat> rendben;
            for (const auto& [k, i] : kulcs) rendben.push_back(std::move(j.jeloltek[i]));
            j.jeloltek = std::move(rendben);
        }
        temaStat_.resize(nevek_.size());
        for (std::size_t i = 0; i < nevek_.size(); ++i)
            if (temaStat_[i].n > 0)
                j.temak.push_back(
                    {nevek_[i], {}, temaStat_[i].n, temaStat_[i].atlag, temaStat_[i].Szoras()});

        std::vector<int> rend(elemek_.size());
        for (std::size_t i = 0; i < rend.size(); ++i) rend[i] = int(i);
        std::sort(rend.begin(), rend.end(), [this](int a, int b) {
            return elemek_[std::size_t(a)].elso < elemek_[std::size_t(b)].elso;
        });
        for (int i : rend) {
            j.kerdesek.push_back(Stat(elemek_[std::size_t(i)]));
            j.kerdesek.back().elem = i;
        }
        j = b_.bank ? Igazit(std::move(j), *b_.bank) : Igazit(std::move(j));
        if (b_.matrix) Matrix(j);
        return j;
    }

    void Matrix(Jelentes& j) {
        std::vector<std::pair<std::string, std::size_t>> rend;
        for (std::size_t i = 0; i < tesztek_.size(); ++i) {
            auto& t = tesztek_[i];
            if (!Bent(t)) continue;
            MatrixSor m{t.azon, t.nev, t.kezdet, std::move(t.valaszok)};
            rend.emplace_back(
                AbcKulcs(t.nev.empty() ? t.azon : t.nev) + '\0' + t.azon + '\0' + t.kezdet,
                j.matrix.size());
            j.matrix.push_back(std::move(m));
        }
        std::stable_sort(rend.begin(), rend.end());
        std::vector<MatrixSor> rendben;
        rendben.reserve(rend.size());
        for (const auto& [k, i] : rend) rendben.push_back(std::move(j.matrix[i]));
        j.matrix = std::move(rendben);
    }

  private:
    // KR-20 = k / (k - 1) * (1 - sum p q / var X), X the number right, over the tests of the
    // most common length k (of two equally common, the longer), each place of the test an
    // item; SEM = s_X * sqrt(1 - KR-20). Population variances in both, as p q is one.
    void Megbizhatosag(Jelentes& j) {
        std::map<std::int32_t, std::int64_t> hosszak;
        for (const auto& t : tesztek_)
            if (Bent(t)) ++hosszak[Ossz(t)];
        std::int32_t k = 0;
        std::int64_t nk = 0;
        for (const auto& [h, n] : hosszak)
            if (n >= nk) {
                k = h;
                nk = n;
            }
        if (k < 2 || nk < 2) return;
        Futo x;
        std::vector<std::int64_t> jo(std::size_t(k), 0);
        for (auto& t : tesztek_) {
            if (!Bent(t) || Ossz(t) != k) continue;
            x.Add(double(Jo(t)));
            if (temaSzuro_ < 0) continue;
            std::sort(t.temaKerdesek.begin(), t.temaKerdesek.end());
            for (std::size_t i = 0; i < t.temaKerdesek.size() && i < jo.size(); ++i)
                jo[i] += t.temaKerdesek[i].second;
        }
        if (temaSzuro_ < 0) jo = helyenJo_[k];
        jo.resize(std::size_t(k));
        double pq = 0;
        for (std::int64_t r : jo) {
            const double p = double(r) / double(nk);
            pq += p * (1 - p);
        }
        const double var = x.m2 / double(x.n);
        // A rounding error must not pass for variance.
        if (!(var > 1e-9)) return;
        j.megbizhatosagTesztek = nk;
        j.megbizhatosagHossz = k;
        j.kr20 = double(k) / double(k - 1) * (1 - pq / var);
        j.sem = std::sqrt(var) * std::sqrt(std::max(0.0, 1 - *j.kr20));
    }

    // A test drawn from another file counts when its file is a version of the bank: when at
    // least half of the questions drawn from that file (by hash, over all its tests) the bank
    // holds now, or held in a version already counted, so that a chain of edits through a
    // term stays one bank while a bank of other questions never joins it.
    bool Elfogadott(std::string_view sha) {
        if (!b_.bankSha256.empty() && sha == b_.bankSha256) return true;
        if (!dontott_) {
            dontott_ = true;
            for (bool valtozott = true; valtozott;) {
                valtozott = false;
                for (auto it = valtozatKerdesei_.begin(); it != valtozatKerdesei_.end();) {
                    std::size_t bent = 0;
                    for (const auto& h : it->second) bent += ismert_.count(h);
                    if (2 * bent < it->second.size() || it->second.empty()) {
                        ++it;
                        continue;
                    }
                    for (const auto& h : it->second) ismert_.insert(h);
                    elfogadott_.insert(it->first);
                    it = valtozatKerdesei_.erase(it);
                    valtozott = true;
                }
            }
            valtozatKerdesei_.clear();
        }
        return elfogadott_.find(sha) != elfogadott_.end();
    }

    int Nev(std::string_view nev) {
        auto it = nevIndex_.find(nev);
        if (it != nevIndex_.end()) return it->second;
        nevek_.emplace_back(nev);
        return nevIndex_.emplace(std::string(nev), int(nevek_.size() - 1)).first->second;
    }

    KerdesStat Stat(Elem& e) const {
        KerdesStat k;
        k.hash = e.hash;
        k.hely = e.hely;
        k.rogzitettHely = e.hely;
        k.temaIndex = e.tema;
        k.tema = e.temaNev >= 0 ? nevek_[std::size_t(e.temaNev)] : std::string();
        k.szoveg = std::move(e.szoveg);
        const std::vector<bool> helyes = Jelzok(e.helyes, e.valaszok.size());
        const std::vector<std::string>& valaszok = e.valaszok;
        k.kihuzva = e.n;
        k.jo = e.jo;
        k.felsoN = e.fn;
        k.felsoJo = e.fj;
        k.alsoN = e.an;
        k.alsoJo = e.aj;
        k.konnyuseg = e.n > 0 ? double(e.jo) / double(e.n) : 0.0;
        if (e.fn > 0 && e.an > 0)
            k.diszkrim = double(e.fj) / double(e.fn) - double(e.aj) / double(e.an);
        const double n = double(e.rn);
        const double vx = n * e.sx - e.sx * e.sx, vy = n * e.syy - e.sy * e.sy;
        // A rounding error must not pass for variance: the rest scores of one value.
        if (vx > 0 && vy > 1e-9 * n * n)
            k.pontBiszer = (n * e.sxy - e.sx * e.sy) / std::sqrt(vx * vy);
        if (k.pontBiszer) {
            // The rights' share of the highest rest scores: sum of the sx highest y.
            std::vector<std::pair<double, std::int64_t>> y;
            for (const auto& [L, db] : e.maradek)
                for (std::size_t r = 0; r < db.size(); ++r)
                    if (db[r]) y.push_back({double(r) / double(L), db[r]});
            std::sort(y.begin(), y.end(), std::greater<>());
            double felso = 0, kell = e.sx;
            for (const auto& [v, db] : y) {
                const double m = std::min(kell, double(db));
                felso += m * v;
                kell -= m;
                if (kell <= 0) break;
            }
            const double atl = e.sy / n;
            const double cov = e.sxy - e.sx * atl, max = felso - e.sx * atl;
            if (max > 1e-12) k.hatekonysag = cov / max;
        }
        for (std::size_t a = 0; a < valaszok.size(); ++a) {
            auto at = [a](const std::vector<std::int64_t>& v) {
                return a < v.size() ? v[a] : std::int64_t(0);
            };
            k.valaszok.push_back(
                {valaszok[a], a < helyes.size() && helyes[a], at(e.tf), at(e.ta), at(e.tm)});
        }
        if (k.kihuzva >= kJelzesLegalabb) {
            if (k.konnyuseg < kAligTudjak && k.diszkrim && *k.diszkrim < 0)
                k.jelzesek |= kHibasKulcs;
            for (const auto& v : k.valaszok)
                if (v.mind == 0) k.jelzesek |= kNemJelolt;
            if (k.jo == k.kihuzva) k.jelzesek |= kMindenkiTudja;
        }
        return k;
    }

    const JelentesBeallitas b_;  // a copy: callers may pass a temporary
    int temaSzuro_ = -1;
    bool valtozatok_ = false, dontott_ = false;
    std::map<std::string, std::set<std::string, std::less<>>, std::less<>> valtozatKerdesei_;
    Halmaz ismert_, elfogadott_;  // question hashes the bank holds or held; versions counted
    std::int64_t masBankbol_ = 0;
    std::vector<struct Teszt> tesztek_;
    std::int64_t csoport_ = 0;
    std::vector<Elem> elemek_;
    Szotar index_;
    static constexpr std::int64_t kHelyMemo = 1 << 22;
    std::vector<int> helyen_;  // the question last met at each bank place
    std::vector<std::string> nevek_;
    Szotar nevIndex_;
    std::vector<Futo> temaStat_;
    std::map<std::int32_t, std::vector<std::int64_t>> helyenJo_;  // length -> right per place
    std::int32_t utolsoHossz_ = -1;
    std::vector<std::int64_t>* utolso_ = nullptr;
};

std::string Nevelo(std::size_t n) {
    const bool az = n == 1 || n == 5 || (n >= 50 && n <= 59) || (n >= 500 && n <= 599) ||
                    (n >= 1000 && n <= 1999);
    return az ? "az " : "a ";
}

namespace {

class Stmt {
  public:
    Stmt(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool ok() const { return rc_ == SQLITE_OK; }
    int Step() { return sqlite3_step(s_); }
    std::string_view Text(int i) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
        return p ? std::string_view(p, std::size_t(sqlite3_column_bytes(s_, i)))
                 : std::string_view();
    }
    std::int64_t Int(int i) const { return sqlite3_column_int64(s_, i); }
    void Bind(int i, std::string_view v) {
        sqlite3_bind_text(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }
    void Bind(int i, std::int64_t v) { sqlite3_bind_int64(s_, i, v); }
    void Reset() { sqlite3_reset(s_); }
    sqlite3_stmt* Raw() const { return s_; }

  private:
    sqlite3_stmt* s_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

std::int32_t Int32(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, -1, 2147483647));
}

}  // namespace

std::vector<std::string> JelzesSzovegek(const KerdesStat& k) {
    std::vector<std::string> out;
    if (k.jelzesek & kHibasKulcs) out.push_back("lehet, hogy hibás a megoldókulcs");
    if (k.jelzesek & kNemJelolt)
        for (std::size_t a = 0; a < k.valaszok.size(); ++a)
            if (k.valaszok[a].mind == 0) {
                out.push_back(Nevelo(a + 1) + std::to_string(a + 1) + ". választ senki sem jelöli");
            }
    if (k.jelzesek & kMindenkiTudja) out.push_back("mindenki jól válaszol rá");
    // Each starts a line of its own; all begin with an ASCII letter.
    for (auto& s : out) s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
    return out;
}

Jelentes Igazit(Jelentes j, const Forras& bank) {
    j.bankkal = true;
    std::unordered_map<std::string, std::vector<int>, SvHash, std::equal_to<>> bankban;
    bankban.reserve(bank.kerdesek.size());
    std::vector<std::string> hashek(bank.kerdesek.size());
    for (std::size_t i = 0; i < bank.kerdesek.size(); ++i) {
        hashek[i] = KerdesHash(bank.kerdesek[i]);
        bankban[hashek[i]].push_back(int(i));
    }
    for (KerdesStat& k : j.kerdesek) {
        const auto it = bankban.find(std::string_view(k.hash));
        k.megvaltozott = it == bankban.end();
        k.bankIndex = -1;
        if (k.megvaltozott) continue;
        // The same hash: the same text, answers and key, shown as the bank has them now. Of
        // its copies, the one at the recorded place, else one in the recorded topic.
        int hol = it->second.front();
        const std::int64_t h = k.rogzitettHely - 1;
        if (h >= 0 && std::size_t(h) < hashek.size() && hashek[std::size_t(h)] == k.hash) {
            hol = int(h);
        } else {
            for (int i : it->second)
                if (bank.kerdesek[std::size_t(i)].tema == k.temaIndex) {
                    hol = i;
                    break;
                }
        }
        const ForrasKerdes& q = bank.kerdesek[std::size_t(hol)];
        k.bankIndex = hol;
        k.hely = hol + 1;
        k.szoveg = Utf8(q.szoveg);
        if (q.tema >= 0 && std::size_t(q.tema) < bank.temak.size())
            k.tema = Utf8(bank.temak[std::size_t(q.tema)].nev);
        for (std::size_t a = 0; a < k.valaszok.size() && a < q.valaszok.size(); ++a)
            k.valaszok[a].szoveg = Utf8(q.valaszok[a].szoveg);
    }
    return Igazit(std::move(j));
}

Jelentes Igazit(Jelentes j) {
    std::stable_sort(j.kerdesek.begin(), j.kerdesek.end(),
                     [](const KerdesStat& a, const KerdesStat& b) {
                         if (a.megvaltozott != b.megvaltozott) return b.megvaltozott;
                         return a.hely < b.hely;
                     });
    return j;
}

Gyujtes::Gyujtes(const JelentesBeallitas& b) : g_(std::make_unique<Gyujto>(b)) {}
Gyujtes::~Gyujtes() = default;
bool Gyujtes::Valtozatok() const {
    return g_->Valtozatok();
}
void Gyujtes::ValtozatKerdes(std::string_view bankSha256, std::string_view hash) {
    g_->ValtozatKerdes(bankSha256, hash);
}
int Gyujtes::Teszt(std::string_view kezdet, std::string_view azon, std::string_view nev,
                   std::int32_t jo, std::int32_t ossz, std::string_view bankSha256,
                   std::string_view bankUtvonal) {
    return g_->Teszt(kezdet, azon, nev, jo, ossz, bankSha256, bankUtvonal);
}
void Gyujtes::Tema(int t, std::int32_t tema, std::string_view nev, std::int32_t jo,
                   std::int32_t ossz) {
    g_->Tema(t, tema, nev, jo, ossz);
}
void Gyujtes::Rangsor() {
    g_->Rangsor();
}
bool Gyujtes::Kerdes(int t, std::int64_t sorszam, std::int32_t tema, std::int64_t hely,
                     std::string_view hash, std::string_view jelolt, bool jo, int& elem) {
    return g_->Kerdes(t, sorszam, tema, hely, hash, jelolt, jo, elem);
}
void Gyujtes::Valaszok(int t, std::string_view sor,
                       const std::function<void(int, std::int64_t)>& uj) {
    g_->Valaszok(t, sor, uj);
}
void Gyujtes::Reszlet(int elem, std::string szoveg, std::vector<std::string> valaszok,
                      std::string helyes) {
    g_->Reszlet(elem, std::move(szoveg), std::move(valaszok), std::move(helyes));
}
Jelentes Gyujtes::Kesz() {
    return g_->Kesz();
}

bool BankSzuro(const JelentesBeallitas& b, std::string_view sha, std::string_view utvonal) {
    if (b.csakSha && sha != *b.csakSha) return false;
    if (!b.bankUtvonal.empty() && utvonal != b.bankUtvonal) return false;
    return b.bankHash.empty() || sha.substr(0, b.bankHash.size()) == b.bankHash;
}

std::vector<BankCsoport> BankCsoportok(const std::vector<BankSor>& sorok) {
    std::map<std::string, std::map<std::string, std::int64_t>> utak;
    std::map<std::string, BankCsoport> csoport;
    for (const BankSor& s : sorok) {
        if (s.n <= 0) continue;
        BankCsoport& c = csoport[s.sha256];
        c.sha256 = s.sha256;
        c.tesztek += s.n;
        if (c.elso.empty() || s.elso < c.elso) c.elso = s.elso;
        utak[s.sha256][s.utvonal] += s.n;
    }
    std::vector<BankCsoport> out;
    for (auto& [sha, c] : csoport) {
        const auto& u = utak[sha];
        std::int64_t legtobb = -1;
        for (const auto& [ut, n] : u)
            if (n > legtobb) {
                legtobb = n;
                c.utvonal = ut;
            }
        c.utvonalak = std::int64_t(u.size());
        out.push_back(std::move(c));
    }
    std::stable_sort(out.begin(), out.end(), [](const BankCsoport& a, const BankCsoport& b) {
        return std::tie(a.elso, a.sha256) < std::tie(b.elso, b.sha256);
    });
    return out;
}

std::vector<BankCsoport> Bankok(const std::vector<Rekord>& rs, const JelentesBeallitas& b) {
    std::vector<BankSor> sorok;
    for (const Rekord& r : rs) {
        if (r.ossz <= 0 || r.jo < 0 || r.jo > r.ossz) continue;
        if (!b.tol.empty() && r.kezdet < b.tol) continue;
        if (BankSzuro(b, r.bankSha256, r.bank))
            sorok.push_back({r.bankSha256, r.bank, 1, r.kezdet});
    }
    return BankCsoportok(sorok);
}

Jelentes Keszit(const std::vector<Rekord>& rs, const JelentesBeallitas& b) {
    Gyujto g(b);
    if (g.Valtozatok())
        for (const Rekord& r : rs)
            for (const auto& q : r.kerdesek) g.ValtozatKerdes(r.bankSha256, q.hash);
    std::vector<int> idx(rs.size());
    for (std::size_t i = 0; i < rs.size(); ++i) {
        const Rekord& r = rs[i];
        idx[i] = g.Teszt(r.kezdet, r.felhasznalo, r.nev, r.jo, r.ossz, r.bankSha256, r.bank);
        for (const auto& t : r.temak) g.Tema(idx[i], t.tema, t.nev, t.jo, t.ossz);
    }
    g.Rangsor();
    for (std::size_t i = 0; i < rs.size(); ++i)
        for (std::size_t n = 0; n < rs[i].kerdesek.size(); ++n) {
            const auto& q = rs[i].kerdesek[n];
            int e = -1;
            if (g.Kerdes(idx[i], std::int64_t(n + 1), q.tema, q.hely, q.hash, q.jelolt, q.jo, e))
                g.Reszlet(e, q.szoveg, q.valaszok, q.helyes);
        }
    return g.Kesz();
}

namespace {

using Kapcsolat = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

// A results file opened for reading (results.h); null with `error` set.
Kapcsolat Olvasasra(const std::string& path, std::string& error) {
    // The user's own store takes in its spool first; any other file is only read.
    if (SajatTar(path)) Tar tar(path);
    return Kapcsolat(OlvasoKapcsolat(path, error), sqlite3_close_v2);
}

}  // namespace

std::optional<std::vector<BankCsoport>> BankokFajlbol(const std::string& path,
                                                      const JelentesBeallitas& b,
                                                      std::string& error) {
    const Kapcsolat guard = Olvasasra(path, error);
    if (!guard) return std::nullopt;
    sqlite3* db = guard.get();
    Stmt s(db,
           "SELECT bank_sha256, bank, count(*), min(kezdet) FROM eredmeny"
           " WHERE kezdet >= ?1 AND ossz > 0 AND jo BETWEEN 0 AND ossz GROUP BY 1, 2");
    std::vector<BankSor> sorok;
    int rc = SQLITE_ERROR;
    if (s.ok()) {
        s.Bind(1, std::string_view(b.tol));
        while ((rc = s.Step()) == SQLITE_ROW)
            if (BankSzuro(b, s.Text(0), s.Text(1)))
                sorok.push_back({std::string(s.Text(0)), std::string(s.Text(1)), s.Int(2),
                                 std::string(s.Text(3))});
    }
    if (rc != SQLITE_DONE) {
        error = path + ": nem olvasható eredményfájl (" + sqlite3_errmsg(db) + ")";
        return std::nullopt;
    }
    return BankCsoportok(sorok);
}

std::optional<Jelentes> KeszitFajlbol(const std::string& path, const JelentesBeallitas& b,
                                      std::string& error) {
    const Kapcsolat guard = Olvasasra(path, error);
    if (!guard) return std::nullopt;
    sqlite3* db = guard.get();
    // The pass reads every page once: mapped, not copied through read calls.
    sqlite3_exec(db, "PRAGMA mmap_size=4294967296", nullptr, nullptr, nullptr);
    auto hiba = [&] {
        error = path + ": nem olvasható eredményfájl (" + sqlite3_errmsg(db) + ")";
        return std::nullopt;
    };
    // One snapshot for the three passes, while candidates may still be writing.
    char* msg = nullptr;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, &msg);
    sqlite3_free(msg);

    Gyujto g(b);
    Szotar tesztek;
    // The tests by their row: the row of answers is found without hashing its id.
    std::unordered_map<std::int64_t, int> sorban;
    {
        // Without a bank to tell, from the index of scores alone where the file has it, not
        // from the rows that hold the answers.
        const bool bankkal =
            g.Valtozatok() || b.csakSha || !b.bankHash.empty() || !b.bankUtvonal.empty();
        Stmt s(db, bankkal ? "SELECT id, kezdet, felhasznalo, nev, jo, ossz, rowid, bank_sha256,"
                             " bank FROM eredmeny ORDER BY kezdet, id"
                           : "SELECT id, kezdet, felhasznalo, nev, jo, ossz, rowid, '', ''"
                             " FROM eredmeny ORDER BY kezdet, id");
        if (!s.ok()) return hiba();
        struct Sor {
            std::string id, kezdet, azon, nev, sha, ut;
            std::int32_t jo, ossz;
            std::int64_t rowid;
        };
        auto vesz = [&](const Sor& x) {
            const int t = g.Teszt(x.kezdet, x.azon, x.nev, x.jo, x.ossz, x.sha, x.ut);
            if (t < 0) return;
            tesztek.emplace(x.id, t);
            sorban.emplace(x.rowid, t);
        };
        // The bank's versions are told by their questions before the first test is taken:
        // the scores wait (a few MB for 10^5 tests) while the questions of the other files'
        // tests are read by key, so that the tests' rows are read once.
        std::vector<Sor> sorok;
        int rc;
        while ((rc = s.Step()) == SQLITE_ROW) {
            Sor x{std::string(s.Text(0)), std::string(s.Text(1)), std::string(s.Text(2)),
                  std::string(s.Text(3)), std::string(s.Text(7)), std::string(s.Text(8)),
                  Int32(s.Int(4)),        Int32(s.Int(5)),        s.Int(6)};
            if (g.Valtozatok())
                sorok.push_back(std::move(x));
            else
                vesz(x);
        }
        if (rc != SQLITE_DONE) return hiba();
        if (g.Valtozatok()) {
            Stmt k(db, "SELECT hash FROM kerdes WHERE eredmeny = ?1");
            if (!k.ok()) return hiba();
            for (const Sor& x : sorok) {
                if (!b.bankSha256.empty() && x.sha == b.bankSha256) continue;
                k.Bind(1, std::string_view(x.id));
                while ((rc = k.Step()) == SQLITE_ROW) g.ValtozatKerdes(x.sha, k.Text(0));
                k.Reset();
                if (rc != SQLITE_DONE) return hiba();
            }
            for (const Sor& x : sorok) vesz(x);
        }
    }
    {
        Stmt s(db, "SELECT eredmeny, tema, nev, jo, ossz FROM tema");
        if (!s.ok()) return hiba();
        std::string elozo;
        int t = -1;
        int rc;
        while ((rc = s.Step()) == SQLITE_ROW) {
            const std::string_view id = s.Text(0);
            if (id != elozo) {
                elozo = id;
                const auto it = tesztek.find(id);
                t = it == tesztek.end() ? -1 : it->second;
            }
            if (t >= 0) g.Tema(t, Int32(s.Int(1)), s.Text(2), Int32(s.Int(3)), Int32(s.Int(4)));
        }
        if (rc != SQLITE_DONE) return hiba();
    }
    g.Rangsor();
    struct Hol {
        int elem;
        std::string eredmeny;
        std::int64_t sorszam;
    };
    std::vector<Hol> ujak;
    {
        // A row per test: its questions in one field. Tests recorded before that field was
        // kept are read from the questions' table, by their key.
        Stmt s(db, "SELECT id, valaszok, rowid FROM eredmeny");
        Stmt k(db,
               "SELECT sorszam, tema, hely, hash, jelolt, jo FROM kerdes WHERE eredmeny = ?1"
               " ORDER BY sorszam");
        if (!s.ok() || !k.ok()) return hiba();
        int rc;
        while ((rc = s.Step()) == SQLITE_ROW) {
            const auto it = sorban.find(s.Int(2));
            if (it == sorban.end()) continue;
            const int t = it->second;
            int e = -1;
            if (sqlite3_column_type(s.Raw(), 1) == SQLITE_NULL) {
                k.Bind(1, s.Text(0));
                while (k.Step() == SQLITE_ROW)
                    if (g.Kerdes(t, k.Int(0), Int32(k.Int(1)), k.Int(2), k.Text(3), k.Text(4),
                                 k.Int(5) != 0, e))
                        ujak.push_back({e, std::string(s.Text(0)), k.Int(0)});
                k.Reset();
                continue;
            }
            g.Valaszok(t, s.Text(1), [&](int elem, std::int64_t sorszam) {
                ujak.push_back({elem, std::string(s.Text(0)), sorszam});
            });
        }
        if (rc != SQLITE_DONE) return hiba();
    }
    {
        Stmt k(db,
               "SELECT substr(szoveg, 1, 4000), substr(helyes, 1, 200) FROM kerdes"
               " WHERE eredmeny = ?1 AND sorszam = ?2");
        Stmt v(db,
               "SELECT substr(szoveg, 1, 1000) FROM valasz WHERE eredmeny = ?1 AND kerdes = ?2"
               " ORDER BY sorszam");
        if (!k.ok() || !v.ok()) return hiba();
        for (const Hol& h : ujak) {
            std::string szoveg, helyes;
            std::vector<std::string> valaszok;
            k.Bind(1, h.eredmeny);
            k.Bind(2, h.sorszam);
            if (k.Step() == SQLITE_ROW) {
                szoveg = k.Text(0);
                helyes = k.Text(1);
            }
            k.Reset();
            v.Bind(1, h.eredmeny);
            v.Bind(2, h.sorszam);
            while (v.Step() == SQLITE_ROW) valaszok.emplace_back(v.Text(0));
            v.Reset();
            g.Reszlet(h.elem, std::move(szoveg), std::move(valaszok), std::move(helyes));
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, &msg);
    sqlite3_free(msg);
    return g.Kesz();
}

}  // namespace vemsa::results
