#pragma once
// "Eredményeim": the candidate's earlier tests, each opened as its result sheet, and the
// progress per topic over time.

#include <QDialog>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "results/results.h"

class QLabel;
class QPushButton;
class QTableView;
class QTextBrowser;

namespace vemsa::eredmeny {

class Rogzites;
class Lap;
class ListaModell;

// One line per topic, percentage per test over the tests in time order; a point under the
// mouse names its test.
class THaladas : public QWidget {
    Q_OBJECT
  public:
    explicit THaladas(QWidget* parent = nullptr);
    // Points in time order; `tesztek` the number of tests along the axis.
    void Beallit(const std::vector<results::Pont>& pontok);
    // The chart in words, for a screen reader.
    QString Leiras() const;
    QSize sizeHint() const override { return {480, 200}; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    struct P {
        int x;  // index of the test
        int p;
        const std::string* kezdet;  // UTC, in the points given; local time only when shown
    };
    QRectF Terulet() const;
    QPointF Hol(const P& p) const;
    std::vector<std::pair<QString, std::vector<P>>> vonalak_;
    int tesztek_ = 0;
    std::vector<results::Pont> pontok_;
};

class TEredmenyeim : public QDialog {
    Q_OBJECT
  public:
    // tar null: recording is off, and the window says so.
    TEredmenyeim(results::Tar* tar, const std::string& login, QWidget* parent = nullptr);
    ~TEredmenyeim() override;

    QLabel* Osszegzes;
    QTableView* Lista;
    THaladas* Haladas;
    QPushButton* Megnyitas;
    QPushButton* Bezaras;

    // The test of the current row as a sheet window; null when none is chosen.
    QDialog* Megnyit();
    // Shows a sheet Megnyitas opened: modal; tests replace it.
    std::function<void(QDialog&)> LapMutat = [](QDialog& d) { d.exec(); };

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    results::Tar* tar_;
    ListaModell* modell_;
};

// A recorded test, read-only: its sheet, to print or save as PDF.
class TLapNezet : public QDialog {
    Q_OBJECT
  public:
    TLapNezet(results::Rekord r, QWidget* parent = nullptr);
    ~TLapNezet() override;
    QTextBrowser* Szoveg;

  private:
    std::unique_ptr<Lap> lap_;
};

// Opens "Eredményeim" modally over `parent`.
void Eredmenyeim(Rogzites& r, QWidget* parent);

}  // namespace vemsa::eredmeny
