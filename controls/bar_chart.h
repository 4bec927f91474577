#pragma once
// A stacked bar chart whose points each carry their own colour. Qt Charts colours a whole
// bar set, so every series is kept here as plain points and laid out as one bar set per
// colour; tests and the accessibility tree read the points from here.

#include <QChartView>
#include <QColor>
#include <QList>
#include <QString>

namespace vemsa::controls {

struct TPont {
    double ertek = 0;
    QString cimke;
    QColor szin;
};

class TBarChart;

class TSeries {
  public:
    void Clear();
    void Add(double ertek, const QString& cimke, const QColor& szin);
    const QList<TPont>& Pontok() const { return pontok_; }

  private:
    friend class TBarChart;
    explicit TSeries(TBarChart* chart) : chart_(chart) {}
    TBarChart* chart_;
    QList<TPont> pontok_;
};

class TBarChart : public QChartView {
    Q_OBJECT
  public:
    explicit TBarChart(QWidget* parent = nullptr);

    // Index 0 stands at the bottom of every bar, index 1 on top of it.
    TSeries* Series(int index) { return index == 0 ? &series0_ : &series1_; }
    void SetTitle(const QString& title);
    QString Title() const;
    // The bars as text, for screen readers: "label: value + value; ...".
    QString Leiras() const;

  private:
    friend class TSeries;
    void Rebuild();
    TSeries series0_{this};
    TSeries series1_{this};
};

}  // namespace vemsa::controls
