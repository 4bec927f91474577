#include "controls/bar_chart.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <cmath>

namespace vemsa::controls {

namespace {

QFont TitleFont() {
    QFont f("Arial");
    f.setPixelSize(11);
    f.setBold(true);
    return f;
}

// A label narrower than this is no use: it is thinned out instead.
const QString kNincsKerdes = QStringLiteral("nincs kérdés");

int MinCimke(const QFontMetrics& fm) {
    return fm.horizontalAdvance(QStringLiteral("Abc…"));
}

}  // namespace

// One bar, for a screen reader: named by its tooltip, focused while the keyboard is on it.
class TOszlopAccessible : public QAccessibleInterface {
  public:
    TOszlopAccessible(const TBarChart* chart, int i) : chart_(chart), i_(i) {}
    bool isValid() const override { return chart_ && i_ < chart_->OszlopDb(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return chart_ ? chart_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return chart_ ? QAccessible::queryAccessibleInterface(const_cast<TBarChart*>(chart_.data()))
                      : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? chart_->OszlopSzoveg(i_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = chart_->OszlopHely(i_);
        return QRect(chart_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = true;
        s.readOnly = true;
        s.focused = isValid() && chart_->hasFocus() && chart_->Aktiv() == i_;
        s.invisible = !isValid() || !chart_->isVisible();
        return s;
    }

  private:
    QPointer<const TBarChart> chart_;
    int i_;
};

// The chart as a chart: its bars as its first children, then the widgets on it (the table,
// its button, whatever the window puts in the title's row), so that a screen reader walking
// the tree reaches everything a Tab reaches.
class TBarChartAccessible : public QAccessibleWidget {
  public:
    explicit TBarChartAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Chart) {}
    const TBarChart* chart() const { return static_cast<const TBarChart*>(widget()); }
    int childCount() const override {
        return chart()->OszlopDb() + QAccessibleWidget::childCount();
    }
    QAccessibleInterface* child(int i) const override {
        const int n = chart()->OszlopDb();
        return i < n ? chart()->OszlopAcc(i) : QAccessibleWidget::child(i - n);
    }
    int indexOfChild(const QAccessibleInterface* c) const override {
        for (int i = 0; i < int(chart()->oszlopAcc_.size()); ++i)
            if (chart()->oszlopAcc_[std::size_t(i)] &&
                QAccessible::accessibleInterface(chart()->oszlopAcc_[std::size_t(i)]) == c)
                return i;
        const int w = QAccessibleWidget::indexOfChild(c);
        return w < 0 ? -1 : chart()->OszlopDb() + w;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint p = chart()->mapFromGlobal(QPoint(x, y));
        if (QWidget* w = chart()->childAt(p)) {
            // The widget directly on the chart that holds the point.
            while (w->parentWidget() != chart()) w = w->parentWidget();
            return QAccessible::queryAccessibleInterface(w);
        }
        return chart()->OszlopAcc(chart()->OszlopItt(p));
    }
    QAccessibleInterface* focusChild() const override {
        return chart()->hasFocus() ? chart()->OszlopAcc(chart()->Aktiv())
                                   : QAccessibleWidget::focusChild();
    }
};

namespace {

QAccessibleInterface* ChartFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("vemsa::controls::TBarChart") && object->isWidgetType())
        return new TBarChartAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

void TSeries::Clear() {
    pontok_.clear();
    chart_->tablazatKert_.reset();
    chart_->Valtozott();
}

void TSeries::Add(double ertek, const QString& cimke, const QColor& szin, const QString& sugo,
                  const QStringList& sor) {
    pontok_.append({ertek, cimke, szin, sugo, sor});
    chart_->Valtozott();
}

void TSeries::AddUres(const QString& cimke, const QString& sugo, const QStringList& sor) {
    pontok_.append({0, cimke, QColor(), sugo, sor, true});
    chart_->Valtozott();
}

TBarChart::TBarChart(QWidget* parent) : QWidget(parent) {
    // Before anything below names the chart: naming it asks for its interface, which is kept.
    static const bool factory = (QAccessible::installFactory(ChartFactory), true);
    Q_UNUSED(factory);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Reached by Tab; a click for its tooltip leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setMinimumHeight(60);
    tablazat_ = new QTableWidget(this);
    tablazat_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tablazat_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tablazat_->setSelectionMode(QAbstractItemView::SingleSelection);
    tablazat_->verticalHeader()->hide();
    // Tab leaves the table; the arrow keys go from cell to cell.
    tablazat_->setTabKeyNavigation(false);
    tablazat_->setAccessibleName(QStringLiteral("Eredmények táblázata"));
    tablazat_->hide();
    gomb_ = new QToolButton(this);
    gomb_->setText(QStringLiteral("Táblázat"));
    gomb_->setCheckable(true);
    // Framed like the window's other buttons: a flat caption does not look pressable.
    gomb_->setAutoRaise(false);
    gomb_->setFocusPolicy(Qt::TabFocus);
    gomb_->setToolTip(QStringLiteral("A számok táblázatban (T)"));
    connect(gomb_, &QToolButton::clicked, this, [this](bool on) { SetTablazat(on); });
    SetTitle("Chart");
}

TBarChart::~TBarChart() {
    OszlopAccTorol();
}

QAccessibleInterface* TBarChart::OszlopAcc(int i) const {
    if (i < 0 || i >= OszlopDb()) return nullptr;
    if (oszlopAcc_.size() != std::size_t(OszlopDb())) oszlopAcc_.assign(std::size_t(OszlopDb()), 0);
    unsigned& id = oszlopAcc_[std::size_t(i)];
    if (id == 0) id = QAccessible::registerAccessibleInterface(new TOszlopAccessible(this, i));
    return QAccessible::accessibleInterface(id);
}

void TBarChart::OszlopAccTorol() {
    for (unsigned id : oszlopAcc_)
        if (id != 0) QAccessible::deleteAccessibleInterface(id);
    oszlopAcc_.clear();
}

QString TBarChart::OszlopSzoveg(int i) const {
    if (i < 0 || i >= series0_.Pontok().size()) return {};
    const TPont& pt = series0_.Pontok()[i];
    if (!pt.sugo.isEmpty()) return pt.sugo;
    return pt.cimke + ": " + (pt.ures ? kNincsKerdes : QString::number(pt.ertek) + "%");
}

bool TBarChart::OszlopUres(int i) const {
    for (const TSeries* s : {&series0_, &series1_})
        if (i >= 0 && i < s->Pontok().size() && s->Pontok()[i].ures) return true;
    return false;
}

void TBarChart::SetTitle(const QString& title) {
    title_ = title;
    setAccessibleName(title);
    update();
}

void TBarChart::SetFejlec(const QStringList& oszlopok) {
    tablazat_->setColumnCount(int(oszlopok.size()));
    tablazat_->setHorizontalHeaderLabels(oszlopok);
}

bool TBarChart::TablazatLatszik() const {
    if (OszlopDb() == 0) return false;
    return tablazatKert_.value_or(OszlopHely(0).width() < kOlvashatoOszlop ||
                                  Res() < kOlvashatoOszlop + 1);
}

void TBarChart::SetTablazat(bool latszik) {
    tablazatKert_ = latszik;
    TablazatMutat();
}

void TBarChart::TablazatMutat() {
    const bool latszik = TablazatLatszik();
    if (latszik && tablazatKell_) {
        tablazatKell_ = false;
        const int n = int(series0_.Pontok().size());
        tablazat_->setRowCount(n);
        for (int i = 0; i < n; ++i) {
            const TPont& pt = series0_.Pontok()[i];
            const QStringList sor = !pt.sor.isEmpty() ? pt.sor
                                    : pt.ures
                                        ? QStringList{pt.cimke, kNincsKerdes}
                                        : QStringList{pt.cimke, QString::number(pt.ertek) + "%"};
            if (tablazat_->columnCount() < sor.size()) tablazat_->setColumnCount(int(sor.size()));
            for (int j = 0; j < sor.size(); ++j)
                tablazat_->setItem(i, j, new QTableWidgetItem(sor[j]));
        }
        tablazat_->resizeColumnsToContents();
    }
    const QFontMetrics tfm(TitleFont());
    const QSize g = gomb_->sizeHint();
    // Left of whatever else stands in the title's row (the window may put buttons there), and
    // the table below all of them.
    // Level with them too: the same top and height as the buttons beside it.
    int jobb = width() - 2, teteje = tfm.height() + 4;
    QRect hely(0, 1, g.width(), qMin(g.height(), tfm.height() + 2));
    for (QWidget* c : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c != gomb_ && c != tablazat_ && c->isVisibleTo(this) && c->y() < teteje) {
            jobb = qMin(jobb, c->x() - 2);
            teteje = qMax(teteje, c->geometry().bottom() + 2);
            hely.setTop(c->y());
            hely.setHeight(c->height());
        }
    hely.moveRight(jobb - 1);
    gomb_->setGeometry(hely);
    tablazat_->setGeometry(0, teteje, width(), qMax(0, height() - teteje));
    gomb_->setChecked(latszik);
    gomb_->setVisible(OszlopDb() > 0);
    const bool fokusz = hasFocus() || tablazat_->hasFocus();
    tablazat_->setVisible(latszik);
    // Tab reaches the table in the chart's place.
    setFocusProxy(latszik ? tablazat_ : nullptr);
    if (fokusz) (latszik ? static_cast<QWidget*>(tablazat_) : this)->setFocus(Qt::OtherFocusReason);
    update();
}

void TBarChart::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    TablazatMutat();
}

void TBarChart::Valtozott() {
    if (aktiv_ >= OszlopDb()) aktiv_ = -1;
    OszlopAccTorol();
    tablazatKell_ = true;
    update();
    // One description for a whole fill, not one per point.
    if (leirasKell_) return;
    leirasKell_ = true;
    QTimer::singleShot(0, this, [this] {
        leirasKell_ = false;
        setAccessibleDescription(Leiras());
        TablazatMutat();
    });
}

QString TBarChart::Leiras() const {
    QStringList bars;
    for (int i = 0; i < series0_.Pontok().size(); ++i) bars << OszlopSzoveg(i);
    return bars.join("; ");
}

QRect TBarChart::TengelyCim() const {
    const QFontMetrics fm = fontMetrics();
    return QRect(0, 2 + QFontMetrics(TitleFont()).height() + 2, Rajzlap().left() - 3, fm.height());
}

QRect TBarChart::ErtekCimke(int v) const {
    const QRect plot = Rajzlap();
    const int y = plot.bottom() - int(std::lround(plot.height() * v / 100.0));
    const int h = fontMetrics().height();
    return QRect(0, y - h / 2, plot.left() - 3, h);
}

int TBarChart::OszlopDb() const {
    return int(qMax(series0_.Pontok().size(), series1_.Pontok().size()));
}

QRect TBarChart::Rajzlap() const {
    const QFontMetrics title(TitleFont());
    const QFontMetrics fm(font());
    const int left = fm.horizontalAdvance(QStringLiteral("100")) + 6;
    // The title, the axis's "%", then half a line for the "100" centred on the top edge.
    const int top = 2 + title.height() + 2 + fm.height() + 1 + (fm.height() + 1) / 2;
    const int bottom = fm.height() + 4;
    return QRect(left, top, qMax(1, width() - left - 4), qMax(1, height() - top - bottom));
}

double TBarChart::Res() const {
    const int n = OszlopDb();
    return n == 0 ? 0.0 : double(Rajzlap().width()) / n;
}

QRect TBarChart::OszlopHely(int i) const {
    const QRect plot = Rajzlap();
    const double slot = Res();
    const double w = qMax(1.0, slot * 0.6);
    const double x = plot.left() + slot * i + (slot - w) / 2;
    return QRect(int(std::floor(x)), plot.top(), qMax(1, int(std::lround(w))), plot.height());
}

int TBarChart::OszlopItt(const QPoint& p) const {
    const int n = OszlopDb();
    const QRect plot = Rajzlap();
    if (n == 0 || p.x() < plot.left() || p.x() > plot.right() || p.y() < plot.top()) return -1;
    return qBound(0, int((p.x() - plot.left()) / Res()), n - 1);
}

int TBarChart::CimkeLepes() const {
    const double slot = Res();
    if (slot <= 0) return 1;
    return qMax(1, int(std::ceil(MinCimke(fontMetrics()) / slot)));
}

QStringList TBarChart::LathatoCimkek() const {
    const int n = OszlopDb();
    const int step = CimkeLepes();
    const int room = int(Res() * step) - 2;
    QStringList out;
    for (int i = 0; i < n; ++i) {
        // Counted from the last bar, so the total always keeps its label.
        if ((n - 1 - i) % step != 0) {
            out << QString();
            continue;
        }
        const QString& label =
            i < series0_.Pontok().size() ? series0_.Pontok()[i].cimke : series1_.Pontok()[i].cimke;
        out << fontMetrics().elidedText(label, Qt::ElideRight, qMax(0, room));
    }
    return out;
}

void TBarChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient back(0, 0, 0, height());
    back.setColorAt(0, Qt::white);
    back.setColorAt(1, QColor(192, 192, 192));
    p.fillRect(rect(), back);

    const QFontMetrics fm = fontMetrics();
    p.setFont(TitleFont());
    p.setPen(Qt::black);
    const QFontMetrics tfm(TitleFont());
    // Plain text keeps every blank of the title.
    p.drawText(QRect(4, 2, width() - 8, tfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tfm.elidedText(title_, Qt::ElideRight,
                              width() - 8 - (gomb_->isVisible() ? gomb_->width() : 0)));

    const QRect plot = Rajzlap();
    p.setFont(font());
    p.drawText(TengelyCim(), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%"));
    p.fillRect(plot, Qt::white);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(plot.adjusted(0, 0, -1, -1));
    for (int v = 0; v <= 100; v += 20) {
        const int y = plot.bottom() - int(std::lround(plot.height() * v / 100.0));
        p.setPen(QColor(220, 220, 220));
        if (v > 0 && v < 100) p.drawLine(plot.left() + 1, y, plot.right() - 1, y);
        p.setPen(Qt::black);
        p.drawText(ErtekCimke(v), Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
    }

    const int n = OszlopDb();
    for (int i = 0; i < n; ++i) {
        const QRect col = OszlopHely(i);
        if (OszlopUres(i)) {
            // Empty and hatched, not a full bar of the second colour: nothing was asked here,
            // which is not the same as nothing right.
            p.setPen(QColor(128, 128, 128));
            p.setBrush(QBrush(QColor(128, 128, 128), Qt::BDiagPattern));
            p.drawRect(col.adjusted(0, 0, -1, -1));
            p.setBrush(Qt::NoBrush);
            // Upright along the column, where it fits.
            if (fm.horizontalAdvance(kNincsKerdes) + 8 <= col.height() &&
                fm.height() <= col.width()) {
                p.save();
                p.translate(col.center().x() + 1, col.bottom() - 4);
                p.rotate(-90);
                const QRect t(0, -fm.height() / 2, fm.horizontalAdvance(kNincsKerdes) + 2,
                              fm.height());
                p.fillRect(t, Qt::white);
                p.setPen(Qt::black);
                p.drawText(t, Qt::AlignCenter, kNincsKerdes);
                p.restore();
            }
            continue;
        }
        double base = 0;
        for (const TSeries* s : {&series0_, &series1_}) {
            if (i >= s->Pontok().size()) continue;
            const TPont& pt = s->Pontok()[i];
            const double top = qBound(0.0, base + pt.ertek, 100.0);
            const int y0 = plot.bottom() - int(std::lround(plot.height() * base / 100.0));
            const int y1 = plot.bottom() - int(std::lround(plot.height() * top / 100.0));
            if (y0 > y1) {
                const QRect bar(col.left(), y1 + 1, col.width(), y0 - y1);
                p.fillRect(bar, pt.szin);
                if (col.width() > 3) {
                    p.setPen(pt.szin.darker(130));
                    p.drawRect(bar.adjusted(0, 0, -1, -1));
                }
            }
            base = top;
        }
    }

    if (hasFocus() && aktiv_ >= 0 && aktiv_ < n) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(OszlopHely(aktiv_).adjusted(-2, -2, 1, 1));
    }

    p.setPen(Qt::black);
    const QStringList labels = LathatoCimkek();
    const int room = int(Res() * CimkeLepes());
    for (int i = 0; i < labels.size(); ++i) {
        if (labels[i].isEmpty()) continue;
        const int centre = OszlopHely(i).center().x();
        p.drawText(QRect(centre - room / 2, plot.bottom() + 2, room, fm.height()),
                   Qt::AlignHCenter | Qt::AlignTop, labels[i]);
    }
}

void TBarChart::Sugo(int i) {
    if (i < 0 || i >= series0_.Pontok().size() || !isVisible()) return;
    // No rect to keep it in: the mouse pointer is elsewhere.
    QToolTip::showText(mapToGlobal(OszlopHely(i).center()), OszlopSzoveg(i), this);
    // A screen reader hears the bar the keyboard is on.
    if (hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent ev(OszlopAcc(i), QAccessible::Focus);
        QAccessible::updateAccessibility(&ev);
    }
}

void TBarChart::keyPressEvent(QKeyEvent* e) {
    const int n = OszlopDb();
    int i = aktiv_;
    switch (e->key()) {
        case Qt::Key_Left:
            i = qMax(0, i - 1);
            break;
        case Qt::Key_Right:
            i = qMin(n - 1, i + 1);
            break;
        case Qt::Key_Home:
            i = 0;
            break;
        case Qt::Key_End:
            i = n - 1;
            break;
        case Qt::Key_T:
            if (e->modifiers() == Qt::NoModifier && n > 0) {
                SetTablazat(!TablazatLatszik());
                return;
            }
            QWidget::keyPressEvent(e);
            return;
        default:
            QWidget::keyPressEvent(e);
            return;
    }
    if (n == 0) return;
    aktiv_ = i;
    update();
    Sugo(aktiv_);
}

void TBarChart::focusInEvent(QFocusEvent* e) {
    // The total first: the bar a candidate looks for first.
    if (aktiv_ < 0) aktiv_ = OszlopDb() - 1;
    update();
    // After the focus change has gone round: the tooltip hides on focus events.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) Sugo(aktiv_);
    });
    QWidget::focusInEvent(e);
}

void TBarChart::focusOutEvent(QFocusEvent* e) {
    QToolTip::hideText();
    update();
    QWidget::focusOutEvent(e);
}

bool TBarChart::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int i = OszlopItt(help->pos());
        if (i < 0 || i >= series0_.Pontok().size()) {
            QToolTip::hideText();
            e->ignore();
            return true;
        }
        QToolTip::showText(help->globalPos(), OszlopSzoveg(i), this, OszlopHely(i));
        return true;
    }
    return QWidget::event(e);
}

}  // namespace vemsa::controls
