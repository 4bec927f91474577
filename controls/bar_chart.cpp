#include "controls/bar_chart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QLinearGradient>
#include <QStackedBarSeries>
#include <QValueAxis>

namespace vemsa::controls {

void TSeries::Clear() {
    pontok_.clear();
    chart_->Rebuild();
}

void TSeries::Add(double ertek, const QString& cimke, const QColor& szin) {
    pontok_.append({ertek, cimke, szin});
    chart_->Rebuild();
}

TBarChart::TBarChart(QWidget* parent) : QChartView(new QChart, parent) {
    QChart* c = chart();
    c->legend()->hide();
    c->setAnimationOptions(QChart::NoAnimation);
    QLinearGradient back(0, 0, 0, 1);
    back.setCoordinateMode(QGradient::ObjectBoundingMode);
    back.setColorAt(0, Qt::white);
    back.setColorAt(1, QColor(192, 192, 192));
    c->setBackgroundBrush(back);
    c->setPlotAreaBackgroundBrush(Qt::white);
    c->setPlotAreaBackgroundVisible(true);
    QFont title("Arial");
    title.setPixelSize(11);
    title.setBold(true);
    c->setTitleFont(title);
    c->setTitleBrush(Qt::black);
    c->setMargins(QMargins(2, 2, 2, 2));
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::NoRubberBand);
    setInteractive(false);
    SetTitle("Chart");
    Rebuild();
}

void TBarChart::SetTitle(const QString& title) {
    chart()->setTitle(title);
    setAccessibleName(title);
}

QString TBarChart::Title() const {
    return chart()->title();
}

QString TBarChart::Leiras() const {
    QStringList bars;
    for (int i = 0; i < series0_.Pontok().size(); ++i) {
        QString bar =
            series0_.Pontok()[i].cimke + ": " + QString::number(series0_.Pontok()[i].ertek);
        if (i < series1_.Pontok().size())
            bar += " + " + QString::number(series1_.Pontok()[i].ertek);
        bars << bar;
    }
    return bars.join("; ");
}

void TBarChart::Rebuild() {
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    auto* stacked = new QStackedBarSeries;
    stacked->setBarWidth(0.6);
    QStringList categories;
    const int n = qMax(series0_.Pontok().size(), series1_.Pontok().size());
    for (int i = 0; i < n; ++i)
        categories
            << (i < series0_.Pontok().size() ? series0_.Pontok()[i] : series1_.Pontok()[i]).cimke;
    for (const TSeries* s : {&series0_, &series1_}) {
        QList<QColor> colours;
        for (const TPont& p : s->Pontok())
            if (!colours.contains(p.szin)) colours << p.szin;
        for (const QColor& colour : colours) {
            auto* set = new QBarSet(QString());
            for (int i = 0; i < n; ++i) {
                const bool mine = i < s->Pontok().size() && s->Pontok()[i].szin == colour;
                set->append(mine ? s->Pontok()[i].ertek : 0.0);
            }
            set->setColor(colour);
            set->setBorderColor(colour.darker(130));
            stacked->append(set);
        }
    }
    c->addSeries(stacked);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    auto* y = new QValueAxis;
    y->setRange(0, 100);
    y->setTickCount(6);
    y->setLabelFormat("%d");
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    stacked->attachAxis(x);
    stacked->attachAxis(y);
    setAccessibleDescription(Leiras());
}

}  // namespace vemsa::controls
