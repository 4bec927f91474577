/*
 * Shows a student's past tests in a dialog: a table of summaries with a chart of percentages per
 * topic below it, and a second dialog for one full result sheet. The store gives both lists once,
 * when the dialog is built; they are then held in the table model and the chart widget and not
 * refreshed while it is open. Opening a row takes the summary's id from the model, loads the whole
 * record from the store and hands it to the sheet dialog, which displays, prints or exports it. A
 * null store is accepted throughout and leaves the dialog empty with a message. The free function
 * at the end builds the dialog, adjusts its summary text for trial mode and waiting records, and
 * blocks until it is closed.
 */
#include "results_ui/eredmenyeim.h"

#include <QAbstractTableModel>
#include <QAccessible>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <memory>

#include "results_ui/lap.h"
#include "results_ui/rogzites.h"

namespace vemsa::eredmeny {

// The list of tests, newest first, without an item per cell: 10 000 tests open at once.
class ListaModell : public QAbstractTableModel {
  public:
    // Expects the rows oldest first and reverses them once, so row 0 is the newest test, the one
    // the dialog selects at opening. The rows do not change afterwards.
    explicit ListaModell(std::vector<results::Osszegzes> sorok, QObject* parent)
        : QAbstractTableModel(parent), sorok_(std::move(sorok)) {
        std::reverse(sorok_.begin(), sorok_.end());
    }
    int rowCount(const QModelIndex& p) const override {
        // A valid parent means a question about the children of a cell; a flat table must answer 0
        // there.
        return p.isValid() ? 0 : int(sorok_.size());
    }
    // The 6 is tied to the titles in headerData, the cases in data and the column widths set in
    // the dialog; a new column has to be added to all of them.
    int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : 6; }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        static const char* const kCim[] = {"Dátum",     "Bank",     "Szint",
                                           "Témakörök", "Százalék", "Jegy"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && s >= 0 && s < 6)
            return QString::fromUtf8(kCim[s]);
        return QAbstractTableModel::headerData(s, o, role);
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid() || std::size_t(i.row()) >= sorok_.size()) return {};
        const auto& s = sorok_[std::size_t(i.row())];
        // Answered before the role filter below, which would otherwise return nothing for an
        // alignment request.
        if (role == Qt::TextAlignmentRole && i.column() == 4)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        // The tooltip falls through to the same text as the cell, so a value cut off by a narrow
        // column can still be read whole.
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
        switch (i.column()) {
            case 0:
                return HelyiIdo(s.kezdet);
            case 1:
                return QString::fromStdString(s.bank);
            case 2:
                return QString::fromStdString(s.szint);
            case 3:
                return QString::fromStdString(s.temak);
            case 4:
                return QString::number(s.szazalek) + "%";
            default:
                return QString::fromStdString(s.jegy);
        }
    }
    // The summary behind a table row, or null when the row is out of range, including the -1 that
    // an invalid index gives. The pointer leads into the model's own vector and must not outlive
    // the model.
    const results::Osszegzes* Sor(int row) const {
        return row >= 0 && std::size_t(row) < sorok_.size() ? &sorok_[std::size_t(row)] : nullptr;
    }

  private:
    std::vector<results::Osszegzes> sorok_;
};

THaladas::THaladas(QWidget* parent) : QWidget(parent) {
    // Without tracking, move events come only while a button is held, and the tooltips would not
    // appear on plain hovering.
    setMouseTracking(true);
    setMinimumHeight(140);
    setAccessibleName("Haladás témakörönként");
    // Lets the keyboard focus land on the chart, so that a screen reader can reach its name and
    // description.
    setFocusPolicy(Qt::StrongFocus);
}

// Regroups the flat list of points into one line per topic, topics in order of first appearance.
// The points of one test must be adjacent, since a new x position starts whenever the id differs
// from the previous one: ids a, a, b give x = 0, 0, 1 and tesztek_ = 2. A topic missing from a
// test simply has no point at that x.
void THaladas::Beallit(const std::vector<results::Pont>& pontok) {
    vonalak_.clear();
    // The lines keep pointers to the kezdet fields of this copy, so the loop runs over pontok_ and
    // not over the argument. Changing pontok_ without rebuilding vonalak_ would leave those
    // pointers dangling.
    pontok_ = pontok;
    std::map<QString, std::size_t> hol;
    std::string utolso;
    int x = -1;
    for (const auto& p : pontok_) {
        if (p.id != utolso) {
            ++x;
            utolso = p.id;
        }
        const QString tema = QString::fromStdString(p.tema);
        // The map holds each topic's index in vonalak_. The current size is the index a new topic
        // will get: with two lines present, a third topic is stored as 2 and pushed to that place.
        auto [it, uj] = hol.try_emplace(tema, vonalak_.size());
        if (uj) vonalak_.push_back({tema, {}});
        vonalak_[it->second].second.push_back({x, p.szazalek, &p.kezdet});
    }
    tesztek_ = x + 1;
    // Must follow the setting of tesztek_, which the description reads.
    setAccessibleDescription(Leiras());
    update();
}

// Puts the chart into words for screen readers: first, last and best percentage per topic. A line
// is created only together with its first point, so front() and back() always have an element
// here.
QString THaladas::Leiras() const {
    if (vonalak_.empty()) return "Még nincs kiértékelt teszt.";
    QString s = QString::number(tesztek_) + " teszt eredménye, témakörönként százalékban. ";
    for (const auto& [nev, pontok] : vonalak_) {
        int legjobb = 0;
        for (const P& p : pontok) legjobb = std::max(legjobb, p.p);
        s += nev + ": " + QString::number(pontok.size()) + " teszt, az első " +
             QString::number(pontok.front().p) + "%, az utolsó " +
             QString::number(pontok.back().p) + "%, a legjobb " + QString::number(legjobb) + "%. ";
    }
    return s.trimmed();
}

// The plotting area inside the widget, scaled with the font to leave room for the percent labels
// on the left and the legend on top. With a font height of 16 the margins are 40 left, 28 top, 8
// right and 28 bottom.
QRectF THaladas::Terulet() const {
    const int fm = fontMetrics().height();
    return QRectF(fm * 2.5, fm * 1.5 + 4, width() - fm * 2.5 - 8, height() - fm * 3 - 8);
}

// Maps a point to widget pixels; drawing and mouse hit-testing both use it, so they agree. With 5
// tests, x = 2 lies at 2/4 of the width, and 100% is the top edge. A single test is centred, which
// also avoids dividing by zero.
QPointF THaladas::Hol(const P& p) const {
    const QRectF t = Terulet();
    const double x = tesztek_ <= 1 ? t.center().x() : t.left() + t.width() * p.x / (tesztek_ - 1);
    return {x, t.bottom() - t.height() * p.p / 100.0};
}

namespace {
QColor VonalSzin(std::size_t i) {
    static const QColor kSzinek[] = {
        QColor(31, 119, 180),  QColor(214, 39, 40), QColor(44, 160, 44),   QColor(255, 127, 14),
        QColor(148, 103, 189), QColor(140, 86, 75), QColor(227, 119, 194), QColor(127, 127, 127),
        QColor(188, 189, 34),  QColor(23, 190, 207)};
    // Colours repeat after the tenth topic.
    return kSzinek[i % std::size(kSzinek)];
}
}  // namespace

void THaladas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QRectF t = Terulet();
    p.setPen(QColor(200, 200, 200));
    for (int v = 0; v <= 100; v += 25) {
        const double y = t.bottom() - t.height() * v / 100.0;
        p.drawLine(QPointF(t.left(), y), QPointF(t.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(0, y - 8, t.left() - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v) + "%");
        // The label switched the pen to black; the next grid line needs grey again.
        p.setPen(QColor(200, 200, 200));
    }
    if (vonalak_.empty()) {
        p.setPen(Qt::black);
        p.drawText(t, Qt::AlignCenter, "Még nincs kiértékelt teszt.");
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    // The legend above the chart.
    double lx = t.left();
    for (std::size_t i = 0; i < vonalak_.size(); ++i) {
        p.setPen(QPen(VonalSzin(i), 3));
        const double y = fontMetrics().height() * 0.75;
        p.drawLine(QPointF(lx, y), QPointF(lx + 14, y));
        p.setPen(Qt::black);
        const QString& nev = vonalak_[i].first;
        p.drawText(QPointF(lx + 18, y + fontMetrics().ascent() / 2.0 - 1), nev);
        lx += 18 + fontMetrics().horizontalAdvance(nev) + 12;
        // Legend entries beyond the right edge are skipped, but their lines are still drawn below.
        if (lx > width()) break;
    }
    const QRectF t2 = Terulet();
    const int oszlopok = std::max(1, int(t2.width()));
    for (std::size_t i = 0; i < vonalak_.size(); ++i) {
        const auto& pontok = vonalak_[i].second;
        // More tests than pixels: one point per pixel column, the mean of its tests, so that
        // ten thousand tests draw as fast as a hundred.
        QPolygonF vonal;
        // Applies to each topic by its own number of points: an area 600 pixels wide averages a
        // line only above 1200 points.
        if (int(pontok.size()) > 2 * oszlopok) {
            int oszlop = -1, db = 0;
            double osszeg = 0, x = 0;
            for (const P& pt : pontok) {
                const QPointF h = Hol(pt);
                const int o = int(h.x() - t2.left());
                // x never decreases along a line, so a change of column means the previous one is
                // complete. Points of 50% and 70% in one column become a single point at 60%,
                // placed at the x of the later one.
                if (o != oszlop && db > 0) {
                    vonal << QPointF(x, t2.bottom() - t2.height() * osszeg / db / 100.0);
                    db = 0;
                    osszeg = 0;
                }
                oszlop = o;
                x = h.x();
                osszeg += pt.p;
                ++db;
            }
            // The loop emits a column only when the next begins, so the last one is added here.
            if (db > 0) vonal << QPointF(x, t2.bottom() - t2.height() * osszeg / db / 100.0);
        } else {
            for (const P& pt : pontok) vonal << Hol(pt);
        }
        p.setPen(QPen(VonalSzin(i), 2));
        p.drawPolyline(vonal);
        // Points only where they can be told apart.
        if (tesztek_ <= 200) {
            p.setBrush(VonalSzin(i));
            for (const P& pt : pontok) p.drawEllipse(Hol(pt), 2.5, 2.5);
            p.setBrush(Qt::NoBrush);
        }
    }
}

// Shows the topic, percentage and date of the point nearest the pointer. The limit is strict: a
// point 5 and 6 pixels away (61) counts, one exactly 8 pixels away (64) does not. At equal
// distance the earlier topic wins.
void THaladas::mouseMoveEvent(QMouseEvent* e) {
    double best = 64;  // squared distance in pixels
    QString text;
    const P* talalt = nullptr;
    for (const auto& [nev, pontok] : vonalak_)
        for (const P& pt : pontok) {
            const QPointF d = Hol(pt) - e->position();
            const double dd = d.x() * d.x() + d.y() * d.y();
            if (dd < best) {
                best = dd;
                talalt = &pt;
                text = nev + ": " + QString::number(pt.p) + "%";
            }
        }
    // The date is formatted once, for the winning point, instead of at every improvement in the
    // loop.
    if (talalt) text = HelyiIdo(*talalt->kezdet) + ", " + text;
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(e->globalPosition().toPoint(), text, this);
}

TEredmenyeim::TEredmenyeim(results::Tar* tar, const std::string& login, QWidget* parent)
    : QDialog(parent), tar_(tar) {
    setWindowTitle("Eredményeim");
    resize(760, 520);
    auto* root = new QVBoxLayout(this);
    Osszegzes = new QLabel(this);
    Osszegzes->setWordWrap(true);
    root->addWidget(Osszegzes);
    Lista = new QTableView(this);
    Lista->setAccessibleName("Korábbi tesztek");
    Lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lista->setSelectionMode(QAbstractItemView::SingleSelection);
    Lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lista->setAlternatingRowColors(true);
    Lista->verticalHeader()->hide();
    Lista->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    Lista->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Lista->horizontalHeader()->setStretchLastSection(true);
    // Tab leaves the table for the next control instead of stepping through its cells.
    Lista->setTabKeyNavigation(false);
    std::vector<results::Osszegzes> sorok;
    std::vector<results::Pont> pontok;
    if (tar) {
        sorok = tar->Lista(login);
        pontok = tar->Haladas(login);
    }
    // Taken before the rows are moved into the model; the message and the button's state below
    // depend on it.
    const std::size_t db = sorok.size();
    modell_ = new ListaModell(std::move(sorok), this);
    Lista->setModel(modell_);
    const int w = fontMetrics().averageCharWidth();
    // The date with its time, whole: digits are wider than the average character.
    const int margo =
        2 * (Lista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Lista) + 1);
    Lista->setColumnWidth(0,
                          Lista->fontMetrics().horizontalAdvance("8888.88.88. 88:88") + margo + w);
    Lista->setColumnWidth(1, w * 22);
    Lista->setColumnWidth(2, w * 14);
    Lista->setColumnWidth(3, w * 28);
    Lista->setColumnWidth(4, w * 10);
    auto* cimke = new QLabel("&Korábbi tesztek:", this);
    // The buddy makes the label's Alt shortcut move the focus to the table.
    cimke->setBuddy(Lista);
    root->addWidget(cimke);
    root->addWidget(Lista, 3);
    auto* hcimke = new QLabel("&Haladás témakörönként (százalék tesztenként):", this);
    Haladas = new THaladas(this);
    hcimke->setBuddy(Haladas);
    Haladas->Beallit(pontok);
    root->addWidget(hcimke);
    root->addWidget(Haladas, 2);
    auto* gombok = new QDialogButtonBox(this);
    Megnyitas = gombok->addButton("&Megnyitás", QDialogButtonBox::ActionRole);
    Bezaras = gombok->addButton("&Bezárás", QDialogButtonBox::RejectRole);
    root->addWidget(gombok);
    connect(Bezaras, &QPushButton::clicked, this, &QDialog::reject);
    // Return reaches the sheet through the default button alone: the table passes the key on
    // after its own activation, so answering both opened the sheet twice. The mouse opens it
    // by a double-click.
    Megnyitas->setDefault(true);
    connect(Megnyitas, &QPushButton::clicked, this, [this] {
        // The sheet is deleted as soon as LapMutat returns. The dialog is also its Qt parent, but
        // a deleted child removes itself from the parent, so it is not deleted twice.
        if (std::unique_ptr<QDialog> d{Megnyit()}) LapMutat(*d);
    });
    // Goes through the button, so a double-click does nothing while the button is disabled.
    connect(Lista, &QTableView::doubleClicked, this, [this] { Megnyitas->click(); });
    Lista->installEventFilter(this);
    // The null check has to come first, because the later branches dereference tar.
    if (!tar) {
        Osszegzes->setText("Az eredmények rögzítése ki van kapcsolva (vemsa.conf: results=off).");
    } else if (!tar->Hiba().empty()) {
        // A store that cannot be read is not one without tests.
        Osszegzes->setText("Az eredmények nem olvashatók: " + Roviden(tar->Hiba()));
    } else if (db == 0) {
        Osszegzes->setText("Még nincs kiértékelt teszt. Eredményfájl: " +
                           QString::fromStdString(tar->Utvonal()));
    } else {
        Osszegzes->setText(QString::number(db) + " kiértékelt teszt, a legújabb elöl. " +
                           "Enter vagy a Megnyitás az eredménylapot mutatja.");
        Lista->setCurrentIndex(modell_->index(0, 0));
    }
    Megnyitas->setEnabled(db > 0);
    Lista->setFocus();
}

TEredmenyeim::~TEredmenyeim() = default;

// Only watches the table's focus and never consumes the event; it passes on to the base class in
// every case.
bool TEredmenyeim::eventFilter(QObject* o, QEvent* e) {
    // The view tells a screen reader its current cell only when that changes with the focus
    // on it; the row chosen before the window opened is told here, or the reader names the
    // table alone.
    if (o == Lista && e->type() == QEvent::FocusIn && QAccessible::isActive() &&
        Lista->currentIndex().isValid()) {
        // Delayed until control returns to the event loop, so the announcement comes after the
        // table has handled the focus event itself. With Lista as context, the call is dropped if
        // the table is gone by then.
        QTimer::singleShot(0, Lista, [this] {
            const QModelIndex i = Lista->currentIndex();
            QAccessibleInterface* t = QAccessible::queryAccessibleInterface(Lista);
            // Focus and selection may have changed before the timer fires, so both are checked
            // again.
            if (!Lista->hasFocus() || !i.isValid() || !t || !t->tableInterface()) return;
            QAccessibleInterface* cell = t->tableInterface()->cellAt(i.row(), i.column());
            // The event names the cell by its child index within the table; without a valid index
            // nothing is announced.
            const int child = cell ? t->indexOfChild(cell) : -1;
            if (child < 0) return;
            QAccessibleEvent ev(Lista, QAccessible::Focus);
            ev.setChild(child);
            QAccessible::updateAccessibility(&ev);
        });
    }
    return QDialog::eventFilter(o, e);
}

// Loads the full record of the selected row, since the list holds only summaries. Returns null
// without a selection or a store, or when the record cannot be loaded, and the button then opens
// nothing. The caller owns the returned dialog.
QDialog* TEredmenyeim::Megnyit() {
    const results::Osszegzes* s = modell_->Sor(Lista->currentIndex().row());
    if (!s || !tar_) return nullptr;
    auto r = tar_->Betolt(s->id);
    if (!r) return nullptr;
    return new TLapNezet(std::move(*r), this);
}

TLapNezet::TLapNezet(results::Rekord r, QWidget* parent)
    : QDialog(parent), lap_(std::make_unique<Lap>(std::move(r))) {
    // Read through lap_, because r has already been moved from.
    setWindowTitle("Eredménylap – " + HelyiIdo(lap_->Rekord().kezdet));
    resize(700, 600);
    auto* root = new QVBoxLayout(this);
    Szoveg = new QTextBrowser(this);
    Szoveg->setAccessibleName("Eredménylap");
    Szoveg->setHtml(lap_->Html());
    root->addWidget(Szoveg);
    auto* gombok = new QDialogButtonBox(this);
    auto* ny = gombok->addButton("&Nyomtatás", QDialogButtonBox::ActionRole);
    auto* pdf = gombok->addButton("Mentés &PDF-be", QDialogButtonBox::ActionRole);
    auto* be = gombok->addButton("&Bezárás", QDialogButtonBox::RejectRole);
    root->addWidget(gombok);
    // The handlers use lap_, which the dialog owns, so the sheet lives as long as its buttons.
    connect(ny, &QPushButton::clicked, this, [this] { Nyomtat(*lap_, this); });
    connect(pdf, &QPushButton::clicked, this, [this] { MentPdf(*lap_, this); });
    connect(be, &QPushButton::clicked, this, &QDialog::reject);
    auto* sc = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    // Ctrl+P clicks the print button, so both ways share one handler.
    connect(sc, &QShortcut::activated, ny, &QPushButton::click);
    Szoveg->setFocus();
}

// Defined here, where Lap is a complete type, as its deletion requires.
TLapNezet::~TLapNezet() = default;

void Eredmenyeim(Rogzites& r, QWidget* parent) {
    TEredmenyeim d(r.Tar(), r.Login(), parent);
    if (r.Kiprobalas()) {
        d.setWindowTitle("Eredményeim – kipróbálás");
        // Replaces the summary the constructor wrote, whereas the notice about waiting records
        // below is appended; in trial mode both can therefore appear.
        d.Osszegzes->setText(KiprobalasSzoveg() + " A kipróbálás tesztjei itt sem jelennek meg.");
    }
    if (results::Szerver* sz = r.Szerver()) {
        // Counts the records still in the local spool at this moment; the text is not updated if
        // they are sent while the window is open.
        const std::size_t n = sz->Varakozok().size();
        if (n > 0)
            d.Osszegzes->setText(d.Osszegzes->text() + "\n" + QString::number(n) +
                                 " teszt eredménye még nem jutott el az iskola szerverére: az "
                                 "eredmény helyben megőrizve, a következő kiértékeléskor vagy "
                                 "indításkor elküldjük.");
    }
    d.exec();
}

}  // namespace vemsa::eredmeny
