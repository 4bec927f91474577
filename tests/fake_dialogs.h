#pragma once
// Message boxes answered by script and recorded: one fake for the candidate's windows, the
// editor's and the benchmarks. Each user sets what it needs; the defaults answer as a
// teacher who agrees and then presses Escape.

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>

#include "controls/dialogs.h"

namespace vemsa::test {

// The boxes every window shows. `Base` is controls::Uzenetek or an interface built on it.
template <class Base = controls::Uzenetek>
class FakeUzenetekT : public Base {
  public:
    using Alap = controls::Uzenetek::Alap;
    // The editor's shorter forms stay callable beside the overrides.
    using Base::Hiba;
    using Base::Kerdes;
    using Base::Tajekoztatas;

    // Yes/No questions from `answers` in turn, then `igen`.
    bool Kerdes(QWidget*, const QString& caption, const QString& text, Alap alap) override {
        kerdesek << text;
        kerdesCimek << caption;
        kerdesAlapok << alap;
        if (whileOpen) {
            auto fn = std::move(whileOpen);
            whileOpen = nullptr;
            fn();
        }
        if (answers.empty()) return igen;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void Hiba(QWidget*, const QString& caption, const QString& text) override {
        hibak << text;
        hibaCimek << caption;
        if (hibanal) hibanal(text);
    }
    void Tajekoztatas(QWidget*, const QString& caption, const QString& text) override {
        tajekoztatasok << text;
        tajekoztatasCimek << caption;
    }

    std::deque<bool> answers;
    bool igen = true;
    std::function<void()> whileOpen;              // runs while the next question box is open
    std::function<void(const QString&)> hibanal;  // runs on each error box (a benchmark stops)
    // Each box's text and caption, in order.
    QStringList kerdesek, kerdesCimek, hibak, hibaCimek, tajekoztatasok, tajekoztatasCimek;
    QList<Alap> kerdesAlapok;
};

using FakeUzenetek = FakeUzenetekT<>;

// The editor's own questions on top. `Parbeszedek` is editor::Parbeszedek, left to the
// editor's tests to name: the candidate's tests do not see the editor's headers.
template <class Parbeszedek>
class FakeParbeszedekT : public FakeUzenetekT<Parbeszedek> {
  public:
    using Valasz = typename Parbeszedek::Valasz;
    using Cel = typename Parbeszedek::Cel;

    Valasz MentsukE(QWidget*, const QString& name) override {
        mentsukE << name;
        return mentes;
    }
    // Scripted answers in turn; then the last button, as Escape gives.
    int Valasztas(QWidget*, const QString& text, const QStringList& gombok) override {
        valasztasok << text;
        valasztasGombok << gombok;
        return valasztas.isEmpty() ? int(gombok.size()) - 1 : valasztas.takeFirst();
    }
    QString Fajl(QWidget*, Cel, const QString&, const QStringList&, QString* szuro) override {
        ++fajlKerdes;
        // An empty filter: the teacher left the type offered.
        if (szuro && !fajlSzuro.isEmpty()) *szuro = fajlSzuro;
        return fajl;
    }
    int Tema(QWidget*, const QStringList&, int) override { return tema; }

    Valasz mentes = Valasz::Megse;
    QString fajl, fajlSzuro;  // the file dialog's answer; empty: cancelled
    int tema = -1;            // the topic chosen; -1: cancelled
    int fajlKerdes = 0;       // file dialogs shown
    QStringList mentsukE, valasztasok;
    QList<int> valasztas;
    QList<QStringList> valasztasGombok;
};

}  // namespace vemsa::test
