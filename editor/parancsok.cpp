/*
 * Builds the edits of the bank as commands that can be run forward and back any number of times. A
 * factory changes nothing itself: it captures the document by reference and the indexes by value,
 * and the change happens in redo, which QUndoStack first calls on push. Each half changes the
 * document, then passes Mutasd the place to go to. Captured indexes stay right because the stack
 * replays commands in order, so each one meets the bank as it was when built. The document must
 * outlive its commands.
 */
#include "editor/parancsok.h"

#include <functional>
#include <memory>

namespace vemsa::editor {

namespace {

// A command made of its two halves.
class Parancs : public QUndoCommand {
  public:
    Parancs(const QString& text, std::function<void()> redo, std::function<void()> undo)
        : QUndoCommand(text), redo_(std::move(redo)), undo_(std::move(undo)) {}
    void redo() override { redo_(); }
    void undo() override { undo_(); }

  private:
    std::function<void()> redo_, undo_;
};

// Replacing one text; consecutive replacements of the same text become one step.
class SzovegParancs : public QUndoCommand {
  public:
    SzovegParancs(const QString& text, std::size_t q, int valasz, std::string uj,
                  std::function<std::string(std::string)> csere, std::function<void()> mutat)
        : QUndoCommand(text),
          q_(q),
          valasz_(valasz),
          uj_(std::move(uj)),
          csere_(std::move(csere)),
          mutat_(std::move(mutat)) {}
    // QUndoStack tries a merge only between commands with the same id other than -1. Parancs keeps
    // the default -1, so its steps stay separate.
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* o = dynamic_cast<const SzovegParancs*>(other);
        if (!o || o->q_ != q_ || o->valasz_ != valasz_) return false;
        // The newer command has already been run by the push, so only its text is taken over.
        // regi_ stays that of the first: typing "a" to "ab" to "abc" undoes straight to "a".
        uj_ = o->uj_;
        return true;
    }
    void redo() override {
        // The call hands back the text it replaced, which undo needs. uj_ is passed as a copy,
        // since a later redo uses it again.
        regi_ = csere_(uj_);
        mutat_();
    }
    void undo() override {
        csere_(regi_);
        mutat_();
    }
    bool Ugyanaz(std::size_t q, int valasz) const { return q == q_ && valasz == valasz_; }

  private:
    std::size_t q_;
    int valasz_;
    std::string uj_, regi_;
    std::function<std::string(std::string)> csere_;
    std::function<void()> mutat_;
};

// Reads the topic from the bank as it is now, so call it after the change, with q an index that
// exists then.
Hely Kerdese(Dokumentum& d, std::size_t q, int valasz = -1) {
    return {d.bank().kerdesek[q].tema, std::ptrdiff_t(q), valasz};
}

// After a question of the topic was taken out at `at`: the question that now stands where
// it stood, or the topic's last one.
void MutasdHelyen(Dokumentum& d, int tema, std::size_t at) {
    // Relies on the topic's indexes being in ascending order. With 2, 5, 9 and 5 taken out, the
    // rest are 2, 8 and the first not below 5 is 8; with 9 taken out none qualifies and the last,
    // 5, is used. An emptied topic gives -1.
    const auto& v = d.Kerdesei(std::size_t(tema));
    std::ptrdiff_t next = -1;
    for (auto i : v)
        if (i >= at) {
            next = std::ptrdiff_t(i);
            break;
        }
    if (next < 0 && !v.empty()) next = std::ptrdiff_t(v.back());
    d.Mutasd({tema, next});
}

}  // namespace

QUndoCommand* UjTema(Dokumentum& d, std::string nev) {
    // The count at building time is the index behind the last topic, so the new one is appended.
    const auto t = d.bank().temak.size();
    return new Parancs(
        QStringLiteral("új téma"),
        [&d, t, nev] {
            d.TemaBeszur(t, {{nev, 0}, {}});
            d.Mutasd({int(t)});
        },
        [&d, t] {
            d.TemaKivesz(t);
            // Goes to the topic before; undoing the first topic gives -1.
            d.Mutasd({int(t) - 1});
        });
}

QUndoCommand* TemaTorles(Dokumentum& d, std::size_t t) {
    // Holds the topic while it is out of the bank. Both halves share it: redo fills it, undo moves
    // it back in, and the next redo fills it again.
    auto kivett = std::make_shared<KivettTema>();
    return new Parancs(
        QStringLiteral("téma törlése"),
        [&d, t, kivett] {
            *kivett = d.TemaKivesz(t);
            d.Mutasd({int(std::min(t, d.bank().temak.size() - 1))});
        },
        [&d, t, kivett] {
            d.TemaBeszur(t, std::move(*kivett));
            d.Mutasd({int(t)});
        });
}

QUndoCommand* TemaAtnevezes(Dokumentum& d, std::size_t t, std::string nev) {
    auto masik = std::make_shared<std::string>(std::move(nev));
    // One function serves as both halves, because it swaps: with "A" in the bank and "B" in masik,
    // a run leaves "B" in the bank and "A" in masik, and the next run reverses that.
    auto csere = [&d, t, masik] {
        *masik = d.TemaNev(t, std::move(*masik));
        d.Mutasd({int(t)});
    };
    return new Parancs(QStringLiteral("téma átnevezése"), csere, csere);
}

QUndoCommand* TemaMozgatas(Dokumentum& d, std::size_t from, std::size_t to) {
    return new Parancs(
        QStringLiteral("téma áthelyezése"),
        [&d, from, to] {
            d.TemaMozgat(from, to);
            d.Mutasd({int(to)});
        },
        [&d, from, to] {
            // The same move with its ends exchanged; `to` is the topic's place after the move, not
            // a gap before it.
            d.TemaMozgat(to, from);
            d.Mutasd({int(from)});
        });
}

QUndoCommand* KerdesBeszuras(Dokumentum& d, std::size_t at, ForrasKerdes q, const QString& text) {
    // Shared because std::function needs a lambda it can copy, and both halves must see the same
    // question.
    auto k = std::make_shared<ForrasKerdes>(std::move(q));
    const int tema = k->tema;
    return new Parancs(
        text,
        [&d, at, k] {
            d.KerdesBeszur(at, std::move(*k));
            d.Mutasd(Kerdese(d, at));
        },
        [&d, at, k, tema] {
            *k = d.KerdesKivesz(at);
            MutasdHelyen(d, tema, at);
        });
}

QUndoCommand* KerdesTorles(Dokumentum& d, std::size_t q) {
    auto k = std::make_shared<ForrasKerdes>();
    // Read before the removal: afterwards index q may belong to a question of another topic, or to
    // none.
    const int tema = d.bank().kerdesek[q].tema;
    return new Parancs(
        QStringLiteral("kérdés törlése"),
        [&d, q, k, tema] {
            *k = d.KerdesKivesz(q);
            MutasdHelyen(d, tema, q);
        },
        [&d, q, k] {
            d.KerdesBeszur(q, std::move(*k));
            d.Mutasd(Kerdese(d, q));
        });
}

// A swap undoes itself, so both halves make the same call. Only the place differs: it follows the
// question that stood at a, to b and back.
QUndoCommand* KerdesCsere(Dokumentum& d, std::size_t a, std::size_t b) {
    return new Parancs(
        QStringLiteral("kérdés áthelyezése"),
        [&d, a, b] {
            d.KerdesCsere(a, b);
            d.Mutasd(Kerdese(d, b));
        },
        [&d, a, b] {
            d.KerdesCsere(a, b);
            d.Mutasd(Kerdese(d, a));
        });
}

QUndoCommand* KerdesAthelyezes(Dokumentum& d, std::size_t q, std::size_t tema) {
    auto masik = std::make_shared<std::int32_t>(std::int32_t(tema));
    auto csere = [&d, q, masik] {
        *masik = d.KerdesTema(q, *masik);
        d.Mutasd(Kerdese(d, q));
    };
    return new Parancs(QStringLiteral("kérdés áthelyezése másik témába"), csere, csere);
}

QUndoCommand* KerdesSzoveg(Dokumentum& d, std::size_t q, std::string szoveg) {
    // The -1 keeps this apart from answers, numbered from 0, so typing in a question does not
    // merge with typing in its answers.
    return new SzovegParancs(
        QStringLiteral("kérdés szövege"), q, -1, std::move(szoveg),
        [&d, q](std::string s) { return d.KerdesSzoveg(q, std::move(s)); },
        [&d, q] { d.Mutasd(Kerdese(d, q)); });
}

QUndoCommand* ValaszBeszuras(Dokumentum& d, std::size_t q, std::size_t i, ForrasValasz v) {
    auto k = std::make_shared<ForrasValasz>(std::move(v));
    return new Parancs(
        QStringLiteral("új válasz"),
        [&d, q, i, k] {
            d.ValaszBeszur(q, i, std::move(*k));
            d.Mutasd(Kerdese(d, q, int(i)));
        },
        [&d, q, i, k] {
            *k = d.ValaszKivesz(q, i);
            // Goes to the answer above; for i = 0 this is -1, the question itself.
            d.Mutasd(Kerdese(d, q, int(i) - 1));
        });
}

QUndoCommand* ValaszTorles(Dokumentum& d, std::size_t q, std::size_t i) {
    auto k = std::make_shared<ForrasValasz>();
    return new Parancs(
        QStringLiteral("válasz törlése"),
        [&d, q, i, k] {
            *k = d.ValaszKivesz(q, i);
            const auto n = d.bank().kerdesek[q].valaszok.size();
            // The answer that moved up into the gap, or the new last one: deleting index 3 of four
            // leaves n = 3 and gives min(3, 2) = 2. Zero is tested first because n - 1 would wrap
            // around.
            d.Mutasd(Kerdese(d, q, n == 0 ? -1 : int(std::min(i, n - 1))));
        },
        [&d, q, i, k] {
            d.ValaszBeszur(q, i, std::move(*k));
            d.Mutasd(Kerdese(d, q, int(i)));
        });
}

QUndoCommand* ValaszCsere(Dokumentum& d, std::size_t q, std::size_t a, std::size_t b) {
    return new Parancs(
        QStringLiteral("válasz áthelyezése"),
        [&d, q, a, b] {
            d.ValaszCsere(q, a, b);
            d.Mutasd(Kerdese(d, q, int(b)));
        },
        [&d, q, a, b] {
            d.ValaszCsere(q, a, b);
            d.Mutasd(Kerdese(d, q, int(a)));
        });
}

QUndoCommand* ValaszHelyes(Dokumentum& d, std::size_t q, std::size_t i, bool helyes) {
    // A copy, so building the command leaves the bank alone. The whole jelzo value is then
    // swapped, and undo restores exactly what was there.
    ForrasValasz v = d.bank().kerdesek[q].valaszok[i];
    v.setHelyes(helyes);
    auto masik = std::make_shared<std::int32_t>(v.jelzo);
    auto csere = [&d, q, i, masik] {
        *masik = d.ValaszJelzo(q, i, *masik);
        d.Mutasd(Kerdese(d, q, int(i)));
    };
    return new Parancs(helyes ? QStringLiteral("helyes válasz") : QStringLiteral("hibás válasz"),
                       csere, csere);
}

QUndoCommand* ValaszSzoveg(Dokumentum& d, std::size_t q, std::size_t i, std::string szoveg) {
    return new SzovegParancs(
        QStringLiteral("válasz szövege"), q, int(i), std::move(szoveg),
        [&d, q, i](std::string s) { return d.ValaszSzoveg(q, i, std::move(s)); },
        [&d, q, i] { d.Mutasd(Kerdese(d, q, int(i))); });
}

bool SzovegLepes(const QUndoCommand* c, std::size_t q, int valasz) {
    // A null command or one of another kind casts to null, and the answer is false.
    const auto* s = dynamic_cast<const SzovegParancs*>(c);
    return s && s->Ugyanaz(q, valasz);
}

}  // namespace vemsa::editor
