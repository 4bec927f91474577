#include "editor/statisztika.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "editor/ablak.h"
#include "editor/dokumentum.h"
#include "results/sha256.h"

namespace vemsa::editor {

namespace {

QString Szam(double v) {
    return QLocale(QLocale::Hungarian).toString(v, 'f', 2);
}
QString Szam(const std::optional<double>& v) {
    return v ? Szam(*v) : QStringLiteral("–");
}

}  // namespace

Statisztika::Statisztika(Dokumentum& d, QWidget* parent)
    : QDockWidget(QStringLiteral("Statisztika"), parent), d_(d) {
    setObjectName(QStringLiteral("statisztika"));
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    cim_ = new QLabel(QStringLiteral("Nincs megnyitott eredmény."));
    cim_->setWordWrap(true);
    tabla_ = new QTableWidget(0, 8);
    tabla_->setObjectName(QStringLiteral("statisztikaTabla"));
    tabla_->setAccessibleName(QStringLiteral("Statisztika kérdésenként"));
    tabla_->setHorizontalHeaderLabels({QStringLiteral("Hely"), QStringLiteral("Témakör"),
                                       QStringLiteral("Kihúzva"), QStringLiteral("Könnyűség"),
                                       QStringLiteral("D"), QStringLiteral("r"),
                                       QStringLiteral("Jelzés"), QStringLiteral("Kérdés")});
    tabla_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabla_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabla_->setSelectionMode(QAbstractItemView::SingleSelection);
    tabla_->setTabKeyNavigation(false);
    tabla_->verticalHeader()->hide();
    tabla_->horizontalHeader()->setStretchLastSection(true);
    // The figures stay in sight in a window of a laptop's width: the texts are cut with "…"
    // (their whole in the tip), the table never scrolls sideways.
    tabla_->setWordWrap(false);
    tabla_->setTextElideMode(Qt::ElideRight);
    tabla_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cim_->setBuddy(tabla_);
    l->addWidget(cim_);
    l->addWidget(tabla_);
    setWidget(w);
    setFocusProxy(tabla_);
    Oszlopok();

    auto valaszt = [this](int row) {
        const QTableWidgetItem* it = tabla_->item(row, 0);
        if (!it) return;
        const int q = it->data(Qt::UserRole).toInt();
        if (q >= 0) emit KerdesValasztva(std::size_t(q));
    };
    connect(tabla_, &QTableWidget::cellActivated, this, [valaszt](int row, int) { valaszt(row); });
    connect(tabla_, &QTableWidget::cellClicked, this, [valaszt](int row, int) { valaszt(row); });

    kesleltetes_ = new QTimer(this);
    kesleltetes_->setSingleShot(true);
    kesleltetes_->setInterval(300);
    connect(kesleltetes_, &QTimer::timeout, this, &Statisztika::Frissit);
    // Bank indexes move with the bank's shape: matched again at once. A text's edit waits.
    connect(&d_, &Dokumentum::Szerkezet, this, [this] {
        if (Nyitva()) Frissit();
    });
    connect(&d_, &Dokumentum::KerdesAdat, this, [this] {
        if (Nyitva()) kesleltetes_->start();
    });
}

bool Statisztika::Megnyit(const QString& path, QString& error, const QString& bankFajl) {
    std::string e;
    results::JelentesBeallitas b;
    b.bank = &d_.bank();
    // A file that cannot be read now leaves the questions alone to tell the bank's tests.
    if (!bankFajl.isEmpty()) b.bankSha256 = results::Sha256File(bankFajl.toStdString(), e);
    e.clear();
    auto j = results::KeszitFajlbol(path.toStdString(), b, e);
    if (!j) {
        error = QString::fromStdString(e);
        return false;
    }
    Beallit(std::move(*j), path);
    return true;
}

void Statisztika::Beallit(results::Jelentes nyers, const QString& forras) {
    nyers_ = std::move(nyers);
    cim_->setToolTip(forras);
    Frissit();
    show();
}

void Statisztika::Frissit() {
    kesleltetes_->stop();
    if (!nyers_) return;
    j_ = results::Igazit(*nyers_, d_.bank());
    jelzesek_.clear();
    tabla_->setRowCount(0);
    tabla_->setRowCount(int(j_.kerdesek.size()));
    int row = 0;
    for (const auto& k : j_.kerdesek) {
        QStringList jel;
        if (k.megvaltozott) jel << QString::fromUtf8(results::kMegvaltozott);
        for (const auto& s : results::JelzesSzovegek(k)) {
            jel << QString::fromStdString(s);
            if (k.bankIndex >= 0) jelzesek_.push_back({std::size_t(k.bankIndex), jel.back()});
        }
        const QString cells[] = {QString::number(k.hely),
                                 QString::fromStdString(k.tema),
                                 QString::number(k.kihuzva),
                                 Szam(k.konnyuseg),
                                 Szam(k.diszkrim),
                                 Szam(k.pontBiszer),
                                 jel.join(QStringLiteral("; ")),
                                 QString::fromStdString(k.szoveg).section(QLatin1Char('\n'), 0, 0)};
        for (int c = 0; c < 8; ++c) {
            auto* it = new QTableWidgetItem(cells[c]);
            if (c == 0) it->setData(Qt::UserRole, k.bankIndex);
            if (c == 7 || c == 6 || c == 1) it->setToolTip(cells[c]);
            tabla_->setItem(row, c, it);
        }
        ++row;
    }
    QString cim = QStringLiteral("&Statisztika: %1 teszt, %2 kérdés, %3 jelzés (átlag %4%)")
                      .arg(j_.tesztek)
                      .arg(j_.kerdesek.size())
                      .arg(jelzesek_.size())
                      .arg(QLocale(QLocale::Hungarian).toString(j_.atlag, 'f', 1));
    if (j_.masBankbol > 0)
        cim += QStringLiteral("; %1 teszt más bankból, kihagyva").arg(j_.masBankbol);
    cim_->setText(cim);
    Oszlopok();
    tabla_->setAccessibleDescription(cim_->text().remove(QLatin1Char('&')));
    emit JelzesekValtoztak();
}

void Statisztika::Oszlopok() {
    const int betu = tabla_->fontMetrics().averageCharWidth();
    // Topic and flags: as wide as they need up to a limit, then cut; the question's text
    // takes what is left.
    const std::pair<int, int> korlat[] = {{1, 14 * betu}, {6, 20 * betu}};
    int szeles = 0;
    for (int c = 0; c < 7; ++c) {
        tabla_->resizeColumnToContents(c);
        for (const auto& [oszlop, max] : korlat)
            if (c == oszlop && tabla_->columnWidth(c) > max) tabla_->setColumnWidth(c, max);
        szeles += tabla_->columnWidth(c);
    }
    szeles += 12 * betu;  // a few words of the question
    szeles += 2 * tabla_->frameWidth() +
              tabla_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tabla_);
    const QMargins m = widget()->layout()->contentsMargins();
    widget()->setMinimumWidth(szeles + m.left() + m.right());
}

// --- in the window

void Szerkeszto::Statisztikak() {
    statisztika_ = new Statisztika(doc_, this);
    statisztika_->hide();
    addDockWidget(Qt::RightDockWidgetArea, statisztika_);
    connect(statisztika_, &Statisztika::JelzesekValtoztak, this,
            [this] { ellenorzesModel_->Eredmenyek(&statisztika_->Jelzesek()); });
    connect(statisztika_, &Statisztika::KerdesValasztva, this, [this](std::size_t q) {
        Mutasd({int(doc_.bank().kerdesek[q].tema), std::ptrdiff_t(q), -1});
    });
    auto* nyit = new QAction(QStringLiteral("Eredmények megnyitása…"), this);
    nyit->setObjectName(QStringLiteral("eredmenyekMegnyitasa"));
    nyit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    connect(nyit, &QAction::triggered, this, &Szerkeszto::EredmenyekMegnyitasa);
    addAction(nyit);
    muv_.eredmenyekMegnyitasa = nyit;
    QAction* panel = statisztika_->toggleViewAction();
    panel->setObjectName(QStringLiteral("statisztikaPanel"));
    panel->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+T")));
    addAction(panel);
    muv_.statisztikaPanel = panel;
    // In the File menu after Közzététel.
    QAction* utan = muv_.kozzetetel;
    for (QObject* o : utan ? utan->associatedObjects() : QList<QObject*>{})
        if (auto* m = qobject_cast<QMenu*>(o)) {
            const auto l = m->actions();
            const auto i = l.indexOf(utan);
            QAction* elott = i + 1 < l.size() ? l[i + 1] : nullptr;
            m->insertAction(elott, nyit);
            m->insertAction(elott, panel);
            break;
        }
}

void Szerkeszto::EredmenyekMegnyitasa() {
    const results::Hely h = results::KonfiguraltHely();
    const QString path = p_.Fajl(
        this, Parbeszedek::Cel::Megnyitas,
        QString::fromStdString(h.ki ? results::AlapHely().utvonal : h.utvonal),
        {QStringLiteral("Eredményfájl (*.sqlite)"), QStringLiteral("Minden fájl (*)")}, nullptr);
    if (path.isEmpty()) return;
    QString error;
    if (!statisztika_->Megnyit(path, error, fajl_)) {
        p_.Hiba(this, error);
        return;
    }
    statisztika_->raise();
    statisztika_->setFocus();
}

}  // namespace vemsa::editor
