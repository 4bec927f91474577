#pragma once
// A stacked bar chart whose points each carry their own colour, drawn by hand: bars stand by
// position whatever their labels say (two topics of one name stay two bars), the title is
// drawn as given (blanks and all), every bar names itself in a tooltip, and labels are
// shortened or thinned when they do not fit. Filling it costs nothing until it is painted.

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QAccessibleInterface;
class QTableWidget;
class QToolButton;

namespace vemsa::controls {

struct TPont {
    double ertek = 0;
    QString cimke;
    QColor szin;
    QString sugo;       // what the bar's tooltip and the screen reader say; the label when empty
    QStringList sor;    // the bar's row in the table view; its label and value when empty
    bool ures = false;  // nothing to measure (no question): drawn hatched, never as 0 %
};

class TBarChart;

class TSeries {
  public:
    void Clear();
    void Add(double ertek, const QString& cimke, const QColor& szin, const QString& sugo = {},
             const QStringList& sor = {});
    // A point with no value at all, which must not look like 0 %: its column is drawn hatched
    // with "nincs kérdés" whatever the other series holds there.
    void AddUres(const QString& cimke, const QString& sugo = {}, const QStringList& sor = {});
    const QList<TPont>& Pontok() const { return pontok_; }

  private:
    friend class TBarChart;
    explicit TSeries(TBarChart* chart) : chart_(chart) {}
    TBarChart* chart_;
    QList<TPont> pontok_;
};

class TBarChart : public QWidget {
    Q_OBJECT
  public:
    explicit TBarChart(QWidget* parent = nullptr);
    ~TBarChart() override;

    // Index 0 stands at the bottom of every bar, index 1 on top of it.
    TSeries* Series(int index) { return index == 0 ? &series0_ : &series1_; }
    void SetTitle(const QString& title);
    QString Title() const { return title_; }
    // The bars as text, for screen readers: each bar's tooltip, "; " between them.
    QString Leiras() const;
    // What bar i's tooltip says.
    QString OszlopSzoveg(int i) const;
    // Bar i has no value in any series (drawn hatched, not as a bar).
    bool OszlopUres(int i) const;

    int OszlopDb() const;
    // The bar under a point of the widget (its whole column), -1 when none.
    int OszlopItt(const QPoint& p) const;
    // Where bar i stands, whole height up to 100.
    QRect OszlopHely(int i) const;
    // Where the value axis's title "%" and its label for v percent are drawn.
    QRect TengelyCim() const;
    QRect ErtekCimke(int v) const;
    // The labels as drawn under the bars: shortened, or empty where thinned out.
    QStringList LathatoCimkek() const;
    // The bar the keyboard is on (framed, its tooltip shown while the chart has the focus);
    // -1 before the chart first has the focus.
    int Aktiv() const { return aktiv_; }

    // The same figures as a table, a row per bar: shown by its button (or T on the chart), and
    // by itself where the bars would be too thin to read, until the next fill.
    void SetFejlec(const QStringList& oszlopok);
    bool TablazatLatszik() const;
    void SetTablazat(bool latszik);
    // Bars thinner than this many pixels are not read as bars.
    static constexpr int kOlvashatoOszlop = 3;
    QTableWidget* Tablazat() const { return tablazat_; }
    QToolButton* TablazatGomb() const { return gomb_; }

  protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;
    // With the focus, the arrow keys, Home and End go from bar to bar and show each one's
    // tooltip, so that the bars can be told apart without a mouse.
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    friend class TSeries;
    friend class TBarChartAccessible;
    // The screen reader's view of bar i: made when first asked for, dropped when the bars
    // change.
    QAccessibleInterface* OszlopAcc(int i) const;
    void OszlopAccTorol();
    mutable std::vector<unsigned> oszlopAcc_;
    void Valtozott();
    QRect Rajzlap() const;  // the plot area
    double Res() const;     // the width of one bar's column
    int CimkeLepes() const;
    TSeries series0_{this};
    TSeries series1_{this};
    void Sugo(int i);
    void TablazatMutat();
    QTableWidget* tablazat_;
    QToolButton* gomb_;
    std::optional<bool> tablazatKert_;  // set by the button until the next fill
    bool tablazatKell_ = false;         // the rows are to be written again
    QString title_;
    bool leirasKell_ = false;
    int aktiv_ = -1;
};

}  // namespace vemsa::controls
