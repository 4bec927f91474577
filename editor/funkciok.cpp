// The window's newer features: a file added to the open bank, several questions at once.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QDrag>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QUndoCommand>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>

#include "editor/ablak.h"
#include "editor/csoportos.h"
#include "editor/fajl.h"
#include "editor/helyreallitas.h"
#include "editor/modellek.h"
#include "editor/parancsok.h"
#include "editor/szoveg.h"
#include "formats/formats.h"
#include "formats/text_form.h"

namespace vemsa::editor {

namespace {

// The menu an action of the menu bar is in.
QMenu* Menuje(QAction* a) {
    for (QObject* o : a->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o)) return m;
    return nullptr;
}

// `uj` put into a's menu right after a.
void Utana(QAction* a, QAction* uj) {
    QMenu* m = Menuje(a);
    if (!m) return;
    const auto l = m->actions();
    const auto i = l.indexOf(a);
    m->insertAction(i + 1 < l.size() ? l[i + 1] : nullptr, uj);
}

// What is dragged: which window, and from which list ("t" topics, "k" questions).
const QString kHuzasMime = QStringLiteral("application/x-vemsa-huzas");

// An import error's place, as the import list's items hold it (ablak.cpp), and its file.
constexpr int kSorSzerep = Qt::UserRole + 1;
constexpr int kLapSzerep = Qt::UserRole + 2;
constexpr int kFajlSzerep = Qt::UserRole + 3;

// Rows of the import errors' list put in or taken out as an undo step: marking one mended,
// or the errors of a file added to the bank.
class HibaSorok : public QUndoCommand {
  public:
    HibaSorok(QStandardItemModel* m, int at, QList<QList<QStandardItem*>> sorok, int n, bool be,
              const QString& text)
        : QUndoCommand(text), m_(m), at_(at), n_(n), be_(be), sorok_(std::move(sorok)) {}
    ~HibaSorok() override {
        for (auto& sor : sorok_) qDeleteAll(sor);
    }
    void redo() override { be_ ? Be() : Ki(); }
    void undo() override { be_ ? Ki() : Be(); }

  private:
    void Be() {
        for (int i = 0; i < sorok_.size(); ++i) m_->insertRow(at_ + i, sorok_[i]);
        sorok_.clear();
    }
    void Ki() {
        for (int i = 0; i < n_; ++i) sorok_ << m_->takeRow(at_);
    }
    QStandardItemModel* m_;
    int at_, n_;
    bool be_;
    QList<QList<QStandardItem*>> sorok_;  // owned while out of the model
};

// Delete in the import errors' list marks the error mended; the window's Delete, which acts
// on the bank, never reaches it.
class HibaBillentyu : public QObject {
  public:
    HibaBillentyu(QObject* parent, std::function<void()> javitva)
        : QObject(parent), javitva_(std::move(javitva)) {}

  protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier) {
                e->accept();
                if (e->type() == QEvent::KeyPress) javitva_();
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

  private:
    std::function<void()> javitva_;
};

// Drags from a list and drops onto it, for the window to act on.
class HuzasSzuro : public QObject {
  public:
    using Ejt = std::function<bool(const QPoint&, const QMimeData*)>;
    HuzasSzuro(QAbstractItemView* v, std::function<void()> huz, Ejt ejt)
        : QObject(v), v_(v), huz_(std::move(huz)), ejt_(std::move(ejt)) {}

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::MouseButtonPress: {
                auto* m = static_cast<QMouseEvent*>(e);
                const QModelIndex i = v_->indexAt(m->position().toPoint());
                kezd_ = m->position().toPoint();
                // From an item, which the view selects as it is pressed (a selected one of
                // several keeps them all); with Shift or Ctrl the press only selects.
                elesitve_ = m->button() == Qt::LeftButton && i.isValid() &&
                            m->modifiers() == Qt::NoModifier;
                break;
            }
            case QEvent::MouseMove: {
                auto* m = static_cast<QMouseEvent*>(e);
                if (elesitve_ && (m->buttons() & Qt::LeftButton) &&
                    (m->position().toPoint() - kezd_).manhattanLength() >=
                        QApplication::startDragDistance()) {
                    elesitve_ = false;
                    huz_();
                    return true;
                }
                break;
            }
            case QEvent::MouseButtonRelease:
                elesitve_ = false;
                break;
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* d = static_cast<QDragMoveEvent*>(e);
                if (d->mimeData()->hasFormat(kHuzasMime)) {
                    d->setDropAction(Qt::MoveAction);
                    d->accept();
                    return true;
                }
                break;
            }
            case QEvent::Drop: {
                auto* d = static_cast<QDropEvent*>(e);
                if (ejt_(d->position().toPoint(), d->mimeData())) {
                    d->setDropAction(Qt::MoveAction);
                    d->accept();
                    return true;
                }
                break;
            }
            default:
                break;
        }
        return false;
    }

  private:
    QAbstractItemView* v_;
    std::function<void()> huz_;
    Ejt ejt_;
    QPoint kezd_;
    bool elesitve_ = false;
};

}  // namespace

QString ForrasSzovege(const QByteArray& bytes) {
    std::string s = bytes.toStdString();
    if (formats::FromUtf16(s) == formats::Utf16::No) formats::FromWindows1250(s);
    return QString::fromStdString(s);
}

void Szerkeszto::Funkciok() {
    auto* imp = muv_.importalasBankba = new QAction(QStringLiteral("Importálás a bankba…"), this);
    imp->setObjectName(QStringLiteral("importalasBankba"));
    imp->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    connect(imp, &QAction::triggered, this, &Szerkeszto::ImportBankbaFn);
    addAction(imp);
    Utana(muv_.megnyitas, imp);

    auto* beall = muv_.beallitasok = new QAction(QStringLiteral("Beállítások…"), this);
    beall->setObjectName(QStringLiteral("beallitasok"));
    connect(beall, &QAction::triggered, this, [this] { BeallitasokParbeszed(this); });
    if (QMenu* m = Menuje(muv_.kilepes)) {
        m->insertAction(muv_.kilepes, beall);
        m->insertSeparator(muv_.kilepes);
    }
    new Helyreallito(*this);

    // Several questions at once: Shift and Ctrl with the keys or the mouse, Ctrl+A.
    kerdesek_->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // Drag and drop: questions within their topic or onto another topic, topics in their list.
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(temak_), static_cast<QAbstractItemView*>(kerdesek_)}) {
        // Qt's own start of a drag keeps a selection of several when one of them is pressed.
        v->setDragEnabled(true);
        v->setDragDropMode(QAbstractItemView::NoDragDrop);
        v->viewport()->setAcceptDrops(true);
        v->viewport()->installEventFilter(new HuzasSzuro(
            v, [this, v] { Huzas(v); },
            [this, v](const QPoint& pos, const QMimeData* mime) { return Ejtes(v, pos, mime); }));
    }

    // Copy and paste act on the lists of topics and questions; a text field keeps its own.
    QMenu* szerk = Menuje(muv_.torles);
    auto vagolap = [&](const char* nev, const QString& text, QKeySequence::StandardKey key,
                       void (Szerkeszto::*fn)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(nev));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, fn);
        kerdesek_->addAction(a);
        temak_->addAction(a);
        if (szerk) szerk->insertAction(muv_.torles, a);
        return a;
    };
    muv_.masolas = vagolap("masolas", QStringLiteral("Kérdések másolása"), QKeySequence::Copy,
                           &Szerkeszto::Masolas);
    muv_.beillesztes = vagolap("beillesztes", QStringLiteral("Beillesztés"), QKeySequence::Paste,
                               &Szerkeszto::Beillesztes);

    // The errors of a file read in part, above the checks.
    importHibakModel_ = new QStandardItemModel(this);
    importHibak_ = new QListView;
    importHibak_->setObjectName(QStringLiteral("importHibak"));
    importHibak_->setAccessibleName(QStringLiteral("Az importált fájl hibái"));
    importHibak_->setModel(importHibakModel_);
    importHibak_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    importHibak_->setUniformItemSizes(true);
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize);
    importHibak_->setIconSize(QSize(icon, icon));
    importHibakCim_ = new QLabel;
    importHibakCim_->setWordWrap(true);
    importHibakCim_->setBuddy(importHibak_);
    auto mutat = [this](const QModelIndex& i) {
        if (!i.isValid()) return;
        const QString path = i.data(kFajlSzerep).toString();
        if (path != importFajl_) {
            importFajl_ = path;
            importBetoltve_ = false;
        }
        fulek_->setCurrentWidget(importOldal_);
        ImportHely(i);
    };
    connect(importHibak_, &QListView::activated, this, mutat);
    connect(importHibak_, &QListView::clicked, this, mutat);
    importHibak_->installEventFilter(new HibaBillentyu(importHibak_, [this] {
        const auto i = importHibak_->currentIndex();
        if (!i.isValid()) return;
        doc_.verem().push(new HibaSorok(importHibakModel_, i.row(), {}, 1, false,
                                        QStringLiteral("importhiba javítva")));
    }));
    auto frissit = [this] {
        const int n = importHibakModel_->rowCount();
        importHibakCim_->setText(
            QStringLiteral("Az importált fájl &hibái: %1. Ami hibás volt, nem került be: pótolja a "
                           "kérdésbankban (a sorra kattintva látszik a forrás), majd jelölje "
                           "javítottnak a Delete billentyűvel. Addig a mentés nem lehetséges.")
                .arg(n));
        importHibak_->setAccessibleDescription(QStringLiteral("%1 hiba").arg(n));
        importHibak_->setVisible(n > 0);
        importHibakCim_->setVisible(n > 0);
    };
    for (auto sig : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(importHibakModel_, sig, this, frissit);
    connect(importHibakModel_, &QAbstractItemModel::modelReset, this, frissit);
    frissit();
    if (auto* lay = qobject_cast<QVBoxLayout*>(ellenorzes_->parentWidget()->layout())) {
        const int at = lay->indexOf(ellenorzesCim_);
        lay->insertWidget(at, importHibak_, 1);
        lay->insertWidget(at, importHibakCim_);
        lay->setStretchFactor(ellenorzes_, 2);
    }
}

void Szerkeszto::ImportHibak(const QString& path, const Diagnostics& diagnostics, bool csere) {
    QList<QList<QStandardItem*>> sorok;
    for (const auto& d : diagnostics.items()) {
        if (!d.error()) continue;
        auto* item = new QStandardItem(QString::fromStdString(d.Format()));
        item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxCritical));
        item->setData(qlonglong(d.line), kSorSzerep);
        item->setData(QString::fromStdString(d.sheet), kLapSzerep);
        item->setData(path, kFajlSzerep);
        sorok << QList<QStandardItem*>{item};
    }
    if (csere) {
        importHibakModel_->clear();
        for (auto& sor : sorok) importHibakModel_->appendRow(sor);
        return;
    }
    if (sorok.isEmpty()) return;
    const int n = int(sorok.size());
    doc_.verem().push(new HibaSorok(importHibakModel_, importHibakModel_->rowCount(),
                                    std::move(sorok), n, true, QStringLiteral("importhibák")));
}

bool Szerkeszto::MasolatEloszor(const QString& path) {
    const QString hiba = BiztonsagiMasolat(path, MasolatBeallitas::Olvas());
    return hiba.isEmpty() || MasolatNelkul(path, hiba);
}

bool Szerkeszto::MasolatNelkul(const QString& path, const QString& hiba) {
    return p_.Kerdes(
        this, QStringLiteral("A mentés előtt a(z) %1 biztonsági másolata nem készült el: %2.\n\n"
                             "Menti így is, másolat nélkül?")
                  .arg(path, hiba));
}

void Szerkeszto::Visszaallit(Forras bank, const QString& fajl, std::optional<Pecset> pecset) {
    doc_.Csere(std::move(bank));
    ImportHibak({}, {}, true);
    fajl_ = fajl;
    forras_ = fajl;
    Figyel();
    QString uzenet =
        QStringLiteral("A nem mentett változások visszaállítva; mentse őket (Ctrl+S).");
    if (!fajl_.isEmpty()) {
        // The work was done on the file as the window that crashed had it: a change on disk
        // since then is another's, and the save asks before it is lost. A stamp not kept, or
        // a file that has appeared since, matches no file's.
        const Pecset most = pecset_;
        pecset_ = pecset && pecset->van ? *pecset : Pecset{.van = true};
        if (most.van && most != pecset_) {
            lattuk_ = most;  // told here, not by the watcher again
            uzenet = QStringLiteral(
                         "A nem mentett változások visszaállítva, de a(z) %1 fájl %2 a "
                         "lemezen; mentés előtt rákérdezek.")
                         .arg(QFileInfo(fajl_).fileName(),
                              pecset ? QStringLiteral("azóta megváltozott")
                                     : QStringLiteral("közben megváltozhatott"));
        }
    }
    // Unsaved until the teacher saves it.
    doc_.verem().resetClean();
    Mutasd({});
    Cim();
    statusBar()->showMessage(uzenet, 10000);
}

std::size_t Szerkeszto::ImportHibakSzama() const {
    return importHibakModel_ ? std::size_t(importHibakModel_->rowCount()) : 0;
}

void Szerkeszto::ImportBankbaFn() {
    QString szuro;
    const QString dir = forras_.isEmpty() ? QString() : QFileInfo(forras_).path();
    const QString path =
        p_.Fajl(this, Parbeszedek::Cel::Importalas, dir, MegnyitasSzurok(), &szuro);
    if (!path.isEmpty()) ImportalasBankba(path, SzurobolFormatum(szuro));
}

bool Szerkeszto::ImportalasBankba(const QString& path, std::optional<formats::Format> format) {
    Megnyitott m;
    const QString nev = QFileInfo(path).fileName();
    Hozzaadott mi;
    std::unique_ptr<QUndoCommand> c;
    std::exception_ptr hiany;
    // The questions are taken on the work's thread too: the bank stays as it is meanwhile.
    if (!Hatterben(QStringLiteral("Importálás…"), [&](const Progress& progress) {
            m = editor::Megnyit(path, format, progress);
            if (!m.ok) return;
            try {
                fajl_testing::Atvetel();
                c.reset(Hozzaadas(doc_, m.bank, QStringLiteral("importálás (%1)").arg(nev), &mi,
                                  progress, true));
            } catch (const Cancelled&) {
                m.megszakitva = true;
            } catch (...) {
                hiany = std::current_exception();
            }
        }))
        return false;
    if (m.megszakitva) {
        statusBar()->showMessage(
            QStringLiteral("A(z) %1 importálása megszakítva; a kérdésbank nem változott.").arg(nev),
            8000);
        return false;
    }
    Uzenetek(path, m.diagnostics, m.bankfajl);
    if (!m.ok) {
        p_.Hiba(this, m.hiba + QStringLiteral("\n\nA kérdésbank nem változott."));
        return false;
    }
    if (hiany) {
        // The bank is changed only by the command built there, so nothing of it is lost.
        if (!MemoriaHiany(hiany)) std::rethrow_exception(hiany);
        p_.Hiba(this, QStringLiteral("A(z) %1 importálásához nincs elég memória: a fájl túl nagy. "
                                     "A kérdésbank nem változott.")
                          .arg(nev));
        return false;
    }
    if (mi.kerdesek == 0 && mi.ujTemak == 0) {
        p_.Hiba(this,
                QStringLiteral(
                    "A(z) %1 fájlban nincs új kérdés vagy témakör: a kérdésbank nem változott.")
                    .arg(nev));
        return false;
    }
    // The questions and the errors of what could not be read come and go together.
    doc_.verem().beginMacro(c->text());
    doc_.verem().push(c.release());
    ImportHibak(path, m.diagnostics, false);
    doc_.verem().endMacro();
    const QString osszegzes = QStringLiteral(
                                  "%1: %L2 kérdés hozzáadva a kérdésbankhoz (%L3 új témakör, %L4 "
                                  "meglévő témakör bővült). "
                                  "Visszavonható: Szerkesztés → Visszavonás.")
                                  .arg(nev)
                                  .arg(qulonglong(mi.kerdesek))
                                  .arg(qulonglong(mi.ujTemak))
                                  .arg(qulonglong(mi.meglevoTemak));
    // The summary heads the import's own messages.
    auto* item = new QStandardItem(osszegzes);
    item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    importModel_->insertRow(0, item);
    fulek_->setCurrentWidget(importOldal_);
    statusBar()->showMessage(osszegzes, 10000);
    return true;
}

// --- several questions at once

std::vector<std::size_t> Szerkeszto::KijeloltKerdesek() const {
    std::vector<std::size_t> out;
    for (const QModelIndex& i : kerdesek_->selectionModel()->selectedRows())
        if (const auto q = kerdesModel_->Kerdes(i.row()); q >= 0) out.push_back(std::size_t(q));
    if (out.empty() && AktKerdes() >= 0) out.push_back(std::size_t(AktKerdes()));
    std::sort(out.begin(), out.end());
    return out;
}

void Szerkeszto::Kijelol(const std::vector<std::size_t>& qs) {
    QItemSelection sel;
    QModelIndex elso;
    for (const auto q : qs) {
        if (q >= doc_.bank().kerdesek.size() || doc_.bank().kerdesek[q].tema != AktTema()) continue;
        const QModelIndex i = kerdesModel_->index(doc_.Pozicio(q));
        if (!elso.isValid()) elso = i;
        sel.select(i, i);
    }
    if (!elso.isValid()) return;
    kerdesek_->selectionModel()->setCurrentIndex(elso, QItemSelectionModel::NoUpdate);
    kerdesek_->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

bool Szerkeszto::TobbTorol() {
    const auto qs = KijeloltKerdesek();
    if (qs.size() < 2) return false;
    if (!p_.Kerdes(this,
                   QStringLiteral("Törli a kijelölt %L1 kérdést?").arg(qulonglong(qs.size()))))
        return true;
    doc_.verem().push(KerdesekTorlese(doc_, qs));
    return true;
}

bool Szerkeszto::TobbMozgat(int dir) {
    const auto qs = KijeloltKerdesek();
    if (qs.size() < 2 || AktTema() < 0) return false;
    std::vector<std::size_t> uj;
    if (auto* c = KerdesekMozgatasa(doc_, std::size_t(AktTema()), qs, dir, &uj)) {
        doc_.verem().push(c);
        Kijelol(uj);
    }
    return true;
}

bool Szerkeszto::TobbAthelyez() {
    const auto qs = KijeloltKerdesek();
    if (qs.size() < 2) return false;
    QStringList nevek;
    for (const auto& t : doc_.bank().temak) nevek << Megjelenit(t.nev);
    const int t = p_.Tema(this, nevek, AktTema());
    if (t < 0 || t == AktTema()) return true;
    doc_.verem().push(KerdesekAthelyezese(doc_, qs, std::size_t(t)));
    // A question keeps its place in the bank when only its topic changes.
    Kijelol(qs);
    return true;
}

// --- drag and drop

void Szerkeszto::Huzas(QAbstractItemView* v) {
    auto* mime = new QMimeData;
    const QByteArray ki = QByteArray::number(quintptr(this)) + (v == temak_ ? " t" : " k");
    mime->setData(kHuzasMime, ki);
    auto* drag = new QDrag(v);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

bool Szerkeszto::Ejtes(QAbstractItemView* v, const QPoint& pos, const QMimeData* mime) {
    const QList<QByteArray> ki = mime->data(kHuzasMime).split(' ');
    // Another window's questions come by copy and paste.
    if (ki.size() != 2 || ki[0] != QByteArray::number(quintptr(this))) return false;
    const QModelIndex cel = v->indexAt(pos);
    if (ki[1] == "t") {
        const int from = AktTema(), n = int(doc_.bank().temak.size());
        const int to = cel.isValid() ? cel.row() : n - 1;
        if (v != temak_ || from < 0 || to == from) return v == temak_;
        doc_.verem().push(TemaMozgatas(doc_, std::size_t(from), std::size_t(to)));
        return true;
    }
    const auto qs = KijeloltKerdesek();
    if (qs.empty() || AktTema() < 0) return false;
    if (v == temak_) {
        if (!cel.isValid() || cel.row() == AktTema()) return true;
        doc_.verem().push(KerdesekAthelyezese(doc_, qs, std::size_t(cel.row())));
        return true;
    }
    // Within the topic: the dragged ones go, in their order, before the question dropped on.
    const std::size_t t = std::size_t(AktTema());
    const auto& v0 = doc_.Kerdesei(t);
    const std::size_t r = cel.isValid() ? std::size_t(cel.row()) : v0.size();
    std::vector<bool> huzott(v0.size());
    for (auto q : qs)
        if (const int p = doc_.Pozicio(q); p >= 0) huzott[std::size_t(p)] = true;
    std::vector<std::size_t> sorrend, elotte, utana, mozgo;
    for (std::size_t i = 0; i < v0.size(); ++i)
        (huzott[i] ? mozgo : i < r ? elotte : utana).push_back(i);
    sorrend = elotte;
    sorrend.insert(sorrend.end(), mozgo.begin(), mozgo.end());
    sorrend.insert(sorrend.end(), utana.begin(), utana.end());
    bool valtozik = false;
    for (std::size_t i = 0; i < sorrend.size(); ++i) valtozik |= sorrend[i] != i;
    if (!valtozik) return true;
    std::vector<std::size_t> uj;
    for (std::size_t i = elotte.size(); i < elotte.size() + mozgo.size(); ++i) uj.push_back(v0[i]);
    auto* c = KerdesekSorrendje(doc_, t, std::move(sorrend));
    c->setText(QStringLiteral("%1 kérdés áthelyezése").arg(mozgo.size()));
    doc_.verem().push(c);
    Kijelol(uj);
    return true;
}

// --- the clipboard

namespace {

const QString kMime = QStringLiteral("application/x-vemsa-kerdesek");

QByteArray Csomagol(const std::vector<ForrasKerdes>& qs) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    s << quint32(1) << quint64(qs.size());
    for (const auto& q : qs) {
        s << QByteArray::fromStdString(q.szoveg) << quint64(q.valaszok.size());
        for (const auto& v : q.valaszok)
            s << qint32(v.jelzo) << QByteArray::fromStdString(v.szoveg);
    }
    return out;
}

std::optional<std::vector<ForrasKerdes>> Kicsomagol(const QByteArray& data) {
    QDataStream s(data);
    s.setVersion(QDataStream::Qt_6_4);
    quint32 v = 0;
    quint64 n = 0;
    s >> v >> n;
    if (v != 1) return std::nullopt;
    std::vector<ForrasKerdes> out;
    QByteArray b;
    for (quint64 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        ForrasKerdes q;
        quint64 m = 0;
        s >> b >> m;
        q.szoveg = b.toStdString();
        for (quint64 j = 0; j < m && s.status() == QDataStream::Ok; ++j) {
            ForrasValasz a;
            s >> a.jelzo >> b;
            a.szoveg = b.toStdString();
            q.valaszok.push_back(std::move(a));
        }
        out.push_back(std::move(q));
    }
    if (s.status() != QDataStream::Ok) return std::nullopt;
    return out;
}

}  // namespace

void Szerkeszto::Masolas() {
    const auto qs = KijeloltKerdesek();
    if (qs.empty()) return;
    std::vector<ForrasKerdes> kerdesek;
    Forras resz;
    resz.temak.push_back({std::string(doc_.bank().temak[std::size_t(AktTema())].nev), 0});
    for (auto q : qs) {
        kerdesek.push_back(doc_.bank().kerdesek[q]);
        ForrasKerdes k = kerdesek.back();
        k.tema = 0;
        resz.kerdesek.push_back(k);
    }
    auto* mime = new QMimeData;
    mime->setData(kMime, Csomagol(kerdesek));
    // The bank's text form, for any program; and back, for a paste from one.
    resz.SzamolDb();
    mime->setText(QString::fromStdString(formats::text_form::Dump(resz)));
    QGuiApplication::clipboard()->setMimeData(mime);
    statusBar()->showMessage(QStringLiteral("%L1 kérdés a vágólapon.").arg(qulonglong(qs.size())),
                             5000);
}

void Szerkeszto::Beillesztes() {
    const int t = AktTema();
    if (t < 0) return;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime) return;
    std::optional<std::vector<ForrasKerdes>> qs;
    if (mime->hasFormat(kMime)) qs = Kicsomagol(mime->data(kMime));
    if (!qs && mime->hasText()) {
        // Text from any program, in the bank's text form; a text without a topic line is
        // given one, as the questions go to the topic shown anyway.
        QString text = mime->text();
        if (!text.trimmed().startsWith(QLatin1Char('='))) text.prepend(QStringLiteral("= x\n"));
        const auto r = formats::text_form::Parse(text.toStdString());
        if (r.diagnostics.HasErrors() || r.forras.kerdesek.empty()) {
            p_.Hiba(this,
                    QStringLiteral(
                        "A vágólapon nincs beilleszthető kérdés: kérdést a szerkesztőből, vagy "
                        "a kérdésbank szöveges formájában („? kérdés”, „+ helyes válasz”, "
                        "„- hibás válasz” sorokkal) lehet beilleszteni."));
            return;
        }
        qs.emplace(r.forras.kerdesek.begin(), r.forras.kerdesek.end());
    }
    if (!qs || qs->empty()) return;
    const int row = kerdesek_->currentIndex().isValid() ? kerdesek_->currentIndex().row() : -1;
    const auto n = qs->size();
    std::vector<std::size_t> uj;
    doc_.verem().push(KerdesekBeillesztese(doc_, std::size_t(t), row, std::move(*qs),
                                           QStringLiteral("%1 kérdés beillesztése").arg(n), &uj));
    Kijelol(uj);
}

}  // namespace vemsa::editor
