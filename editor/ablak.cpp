/*
 * Builds the question editor's main window and turns menu commands, keys and clicks into changes
 * of the question bank. Commands are pushed on the document's undo stack; the document's signals
 * then refresh the window, and Mutasd brings a place into view. The current topic and question are
 * held by kerdesModel_ and valaszModel_, not by the views, and the commands read them there
 * through AktTema and AktKerdes. panel_ remembers the panel last used, which decides what the
 * delete and move keys act on. betoltes_ marks text put into the field by program, so that it does
 * not become an edit.
 */
#include "editor/ablak.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QUndoCommand>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/folyamat.h"
#include "editor/modellek.h"
#include "editor/nezet.h"
#include "editor/parancsok.h"
#include "editor/szoveg.h"

namespace vemsa::editor {

const QString kCim = QStringLiteral("Vemsa kérdésszerkesztő");

namespace {

// The most hits one search is asked for; when there are more, the caption over the list says so.
constexpr std::size_t kTalalatMax = 100000;

// In the question's text the keys a text field has for itself come before the window's
// shortcuts: Ctrl with an arrow, Home, End, Backspace or Delete moves or deletes in the
// text, Ctrl+Z and Ctrl+Y undo and redo its typing, Ctrl+D is the field's.
bool SzovegSajatja(const QKeyEvent* k) {
    // Shift is let through because it extends the selection, and the keypad flag because arrow
    // keys may carry it. Ctrl has to be what remains: Ctrl+Alt+Z is not the field's key.
    if ((k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) != Qt::ControlModifier)
        return false;
    switch (k->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Z:
        case Qt::Key_Y:
        case Qt::Key_D:
            return true;
        default:
            return false;
    }
}

}  // namespace

// --- the window

Szerkeszto::Szerkeszto(Parbeszedek& p, QWidget* parent) : Szerkeszto(p, *new QtFolyamat, parent) {
    // The QtFolyamat created in the delegating call above gets its owner only here, after the
    // other constructor has finished. hatter_ goes on using the same object.
    sajatFolyamat_.reset(&hatter_->folyamat());
}

// The caller's Folyamat is used by reference and not owned, so it has to outlive its use by
// hatter_.
Szerkeszto::Szerkeszto(Parbeszedek& p, Folyamat& f, QWidget* parent)
    : QMainWindow(parent), p_(p), hatter_(std::make_unique<Hatter>(f)) {
    setObjectName(QStringLiteral("Szerkeszto"));
    temaModel_ = new TemaModel(doc_, this);
    kerdesModel_ = new KerdesModel(doc_, this);
    valaszModel_ = new ValaszModel(doc_, this);
    ellenorzesModel_ = new EllenorzesModel(doc_, this);
    talalatModel_ = new TalalatModel(doc_, this);
    importModel_ = new QStandardItemModel(this);
    figyelo_ = new QFileSystemWatcher(this);
    connect(figyelo_, &QFileSystemWatcher::fileChanged, this, &Szerkeszto::LemezenValtozott);
    // The order matters: the views must exist before the menus' commands can act on them. Signals
    // that reach Allapot while Epit runs find no actions yet and return.
    Epit();
    Menuk();
    Funkciok();
    Statisztikak();

    connect(&doc_, &Dokumentum::Szerkezet, this, [this] {
        // Bank indexes moved: nothing shown is known to be current until a command or the
        // open says where to look.
        KerdesMutat(-1);
        Allapot();
    });
    connect(&doc_, &Dokumentum::KerdesAdat, this, [this](std::size_t q) {
        // Changes of other questions do not concern the field and the ticks shown.
        if (AktKerdes() != std::ptrdiff_t(q)) return;
        HelyesekValtozott();
        const QString text = Megjelenit(doc_.bank().kerdesek[q].szoveg);
        // While the user types, the field already shows the new text and is left alone, which
        // keeps the cursor where it is. After an undo or redo the texts differ and the field is
        // filled again, with betoltes_ set so that SzovegValtozott does not push the old text as a
        // new step.
        if (szoveg_->toPlainText() != text) {
            const QScopedValueRollback betoltes(betoltes_, true);
            SzovegMezobe(szoveg_, text);
            szoveg_->moveCursor(QTextCursor::End);
        }
    });
    connect(&doc_, &Dokumentum::EllenorzesValtozott, this, &Szerkeszto::Allapot);
    connect(&doc_, &Dokumentum::Mutat, this, &Szerkeszto::Mutasd);
    connect(&doc_.verem(), &QUndoStack::cleanChanged, this, [this] { Cim(); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The focus may sit in a child, such as an open item editor, so the search climbs through
        // the parents until it meets a known panel. A widget outside the panels, the search field
        // for one, leaves panel_ as it was.
        for (QWidget* w = now; w; w = w->parentWidget()) {
            if (w == temak_)
                panel_ = Panel::Tema;
            else if (w == kerdesek_ || w == szoveg_)
                panel_ = Panel::Kerdes;
            else if (w == valaszok_)
                panel_ = Panel::Valasz;
            else
                continue;
            break;
        }
        PanelMuveletek();
    });
    // Comes after the connections above, so whatever the document signals about its first, empty
    // bank reaches the window.
    doc_.Csere(Forras{});
    Cim();
    // A window past the screen's edge hides the answers and the checks (a 1024x768 screen,
    // or a large one scaled twice): where the usual size does not fit, it starts maximized.
    const QSize want(1100, 720);
    const QSize area = screen()->availableGeometry().size();
    // On an area of 1024 by 728 this gives 1024 by 720; since 1100 does not fit the width, the
    // window then starts maximized.
    resize(want.boundedTo(area));
    if (want.width() > area.width() || want.height() > area.height())
        setWindowState(windowState() | Qt::WindowMaximized);
}

Szerkeszto::~Szerkeszto() {
    // Focus can still move while the widgets are being destroyed, and the handler would then read
    // members that are already gone.
    disconnect(qApp, nullptr, this, nullptr);
    // The views go before the models they show, and the models before the document they
    // read: as the window's children they would outlive it, the document being a member.
    delete centralWidget();
    // importModel_ is not in this list: it is a plain item model that does not read the document,
    // so it may go with the window's other children.
    for (QAbstractItemModel* m : std::initializer_list<QAbstractItemModel*>{
             temaModel_, kerdesModel_, valaszModel_, ellenorzesModel_, talalatModel_})
        delete m;
}

// Widgets are made without a parent and get one when a layout, splitter or tab takes them;
// setCentralWidget ties the whole tree to the window. A view's selectionModel() is connected only
// after its setModel, because setModel installs a new selection model and a connection to the
// earlier one would hear nothing.
void Szerkeszto::Epit() {
    auto label = [](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text);
        l->setBuddy(buddy);
        return l;
    };
    auto column = [](std::initializer_list<QWidget*> ws) {
        auto* w = new QWidget;
        auto* lay = new QVBoxLayout(w);
        lay->setContentsMargins(4, 4, 4, 4);
        for (auto* x : ws) lay->addWidget(x);
        return w;
    };

    temak_ = new SorLista;
    temak_->setObjectName(QStringLiteral("temak"));
    temak_->setAccessibleName(QStringLiteral("Témakörök"));
    temak_->setModel(temaModel_);
    Sorok(temak_);
    temak_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    // The view may take one row's size for all rows, which spares it measuring each item of a long
    // list.
    temak_->setUniformItemSizes(true);

    kerdesek_ = new SorLista;
    kerdesek_->setObjectName(QStringLiteral("kerdesek"));
    kerdesek_->setAccessibleName(QStringLiteral("Kérdések"));
    kerdesek_->setModel(kerdesModel_);
    kerdesek_->setUniformItemSizes(true);
    kerdesek_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Sorok(kerdesek_);

    szoveg_ = new SzovegMezo;
    szoveg_->setObjectName(QStringLiteral("szoveg"));
    szoveg_->setAccessibleName(QStringLiteral("Kérdés szövege"));
    // Tab moves on to the next widget instead of writing a tab character into the question.
    szoveg_->setTabChangesFocus(true);
    szoveg_->setEnabled(false);
    // One undo for everything: the field's own would undo behind the stack's back.
    szoveg_->setUndoRedoEnabled(false);
    szoveg_->installEventFilter(this);

    valaszok_ = new QTableView;
    valaszok_->setObjectName(QStringLiteral("valaszok"));
    valaszok_->setAccessibleName(QStringLiteral("Válaszok"));
    valaszok_->setModel(valaszModel_);
    valaszok_->setItemDelegate(new MezoDelegate(valaszok_));
    // UjValaszVege may remove the very row that was being edited. The zero timer puts it off until
    // the view has finished with the closing editor.
    connect(valaszok_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this] { QTimer::singleShot(0, this, &Szerkeszto::UjValaszVege); });
    valaszok_->setSelectionBehavior(QAbstractItemView::SelectRows);
    valaszok_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table instead of walking through its cells.
    valaszok_->setTabKeyNavigation(false);
    valaszok_->horizontalHeader()->setSectionResizeMode(ValaszModel::Helyes,
                                                        QHeaderView::ResizeToContents);
    valaszok_->horizontalHeader()->setStretchLastSection(true);
    valaszok_->setEditTriggers(QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);

    // The labels' Alt letters differ from the menus' (Témakör, Kérdés, Válasz): a letter
    // both use only alternates between them.
    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(column({label(QStringLiteral("Kérdés szöve&ge"), szoveg_), szoveg_}));
    right->addWidget(column({label(QStringLiteral("Vá&laszok"), valaszok_), valaszok_}));

    auto* top = new QSplitter(Qt::Horizontal);
    top->addWidget(column({label(QStringLiteral("Té&makörök"), temak_), temak_}));
    top->addWidget(column({label(QStringLiteral("Kérdé&sek"), kerdesek_), kerdesek_}));
    top->addWidget(right);
    top->setStretchFactor(0, 2);
    top->setStretchFactor(1, 4);
    top->setStretchFactor(2, 5);

    ellenorzes_ = new SorLista;
    ellenorzes_->setObjectName(QStringLiteral("ellenorzes"));
    ellenorzes_->setAccessibleName(QStringLiteral("Ellenőrzés"));
    ellenorzes_->setModel(ellenorzesModel_);
    ellenorzes_->setUniformItemSizes(true);
    ellenorzes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Sorok(ellenorzes_);
    // The message boxes' icons at their own size would make each line three lines tall.
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize);
    ellenorzes_->setIconSize(QSize(icon, icon));
    ellenorzesCim_ = label(QStringLiteral("&Ellenőrzés"), ellenorzes_);
    connect(ellenorzes_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& i) {
                // An invalid index has row -1, which as an unsigned number would be huge; it is
                // raised to 0 for the lookup, and the validity test on the next line then discards
                // the result.
                const auto [t, e] = doc_.ellenorzes().Sor(std::size_t(std::max(i.row(), 0)));
                ellenorzesAkt_.van = i.isValid() && e;
                if (!ellenorzesAkt_.van) return;
                // Topic and item find the same check again after the list changes; the row is the
                // fallback for when it is gone. EllenorzesAktualis uses both.
                ellenorzesAkt_ = {true, i.row(), t, *e};
            });
    // A model reset takes the current row away from the view, so the remembered one has to be set
    // again.
    connect(ellenorzesModel_, &QAbstractItemModel::modelReset, this,
            &Szerkeszto::EllenorzesAktualis);
    connect(ellenorzesModel_, &QAbstractItemModel::dataChanged, this,
            &Szerkeszto::EllenorzesAktualis);
    connect(ellenorzes_, &QListView::activated, this,
            [this](const QModelIndex& i) { Mutasd(ellenorzesModel_->HelyE(i.row())); });
    connect(ellenorzes_, &QListView::clicked, this,
            [this](const QModelIndex& i) { Mutasd(ellenorzesModel_->HelyE(i.row())); });

    keresett_ = new QLineEdit;
    keresett_->setObjectName(QStringLiteral("keresett"));
    keresett_->setAccessibleName(QStringLiteral("Keresett szöveg"));
    keresett_->setPlaceholderText(QStringLiteral("Keresett szöveg, majd Enter"));
    talalatCim_ = new QLabel;
    talalatCim_->setObjectName(QStringLiteral("talalatCim"));
    talalatok_ = new QListView;
    talalatok_->setObjectName(QStringLiteral("talalatok"));
    talalatok_->setAccessibleName(QStringLiteral("Találatok"));
    talalatok_->setModel(talalatModel_);
    talalatok_->setUniformItemSizes(true);
    talalatok_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Sorok(talalatok_);
    connect(keresett_, &QLineEdit::returnPressed, this, [this] { Kereses(keresett_->text()); });
    // The count always describes the list shown: an edit that empties the list says so.
    connect(talalatModel_, &QAbstractItemModel::modelReset, this, [this] {
        // The three captions are for a list emptied by an edit, a search cut off at its limit and
        // a complete one. In the second, a single arg call fills both places marked %1.
        const auto& k = talalatModel_->keresett();
        const QString n = QLocale().toString(qlonglong(k.talalatok.size()));
        talalatCim_->setText(
            k.elavult ? QStringLiteral("A kérdésbank változott, a találatok listája kiürült: "
                                       "Enter a keresőmezőben újra keres.")
            : k.tobb  ? QStringLiteral("Több mint %1 találat; az első %1 látszik.").arg(n)
                      : QStringLiteral("%1 találat").arg(n));
        talalatok_->setAccessibleDescription(talalatCim_->text());
    });
    for (auto sig : {&QListView::activated, &QListView::clicked})
        connect(talalatok_, sig, this,
                [this](const QModelIndex& i) { Mutasd(talalatModel_->HelyE(i.row())); });

    importLista_ = new QListView;
    importLista_->setObjectName(QStringLiteral("import"));
    importLista_->setAccessibleName(QStringLiteral("Importálási üzenetek"));
    importLista_->setModel(importModel_);
    importLista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Sorok(importLista_);
    for (auto sig : {&QListView::activated, &QListView::clicked})
        connect(importLista_, sig, this, &Szerkeszto::ImportHely);
    importForras_ = new QPlainTextEdit;
    importForras_->setObjectName(QStringLiteral("importForras"));
    importForras_->setAccessibleName(QStringLiteral("Importált fájl"));
    importForras_->setReadOnly(true);
    importForras_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* importSplit = new QSplitter(Qt::Vertical);
    importSplit->addWidget(importLista_);
    importSplit->addWidget(importForras_);
    importSplit->setStretchFactor(0, 1);
    importSplit->setStretchFactor(1, 1);
    importOldal_ = importSplit;

    fulek_ = new QTabWidget;
    fulek_->setObjectName(QStringLiteral("fulek"));
    // The search has to stay the first tab: KeresesFn and Kereses open it by index 0.
    fulek_->addTab(column({keresett_, talalatCim_, talalatok_}), QStringLiteral("Keresés"));
    fulek_->addTab(importOldal_, QStringLiteral("Importálás"));

    auto* bottom = new QSplitter(Qt::Horizontal);
    bottom->addWidget(column({ellenorzesCim_, ellenorzes_}));
    bottom->addWidget(fulek_);
    bottom->setStretchFactor(0, 3);
    bottom->setStretchFactor(1, 2);

    auto* main = new QSplitter(Qt::Vertical);
    main->addWidget(top);
    main->addWidget(bottom);
    // At 1366x768 the checks and the import's messages showed two rows: the lists below
    // get two fifths of the height.
    main->setStretchFactor(0, 3);
    main->setStretchFactor(1, 2);
    setCentralWidget(main);

    connect(temak_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& i) {
                // The question model switches topic first, so that row 0 below is the new topic's
                // first question. Making that row current reaches KerdesMutat through the question
                // list's own signal; an empty topic has no row to do so and clears the question
                // directly.
                kerdesModel_->SetTema(i.isValid() ? i.row() : -1);
                if (kerdesModel_->rowCount() > 0)
                    kerdesek_->setCurrentIndex(kerdesModel_->index(0));
                else
                    KerdesMutat(-1);
                Allapot();
            });
    connect(kerdesModel_, &QAbstractItemModel::modelReset, this, [this] {
        // A reset model leaves no current row; the question shown stays until told.
    });
    connect(kerdesek_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& i) {
                // The view counts rows within the topic, while KerdesMutat takes an index into the
                // whole bank; the model translates.
                KerdesMutat(i.isValid() ? kerdesModel_->Kerdes(i.row()) : -1);
            });
    connect(szoveg_, &QPlainTextEdit::textChanged, this, &Szerkeszto::SzovegValtozott);
    connect(valaszok_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { Allapot(); });
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(temak_), static_cast<QAbstractItemView*>(kerdesek_),
          static_cast<QAbstractItemView*>(valaszok_), static_cast<QAbstractItemView*>(ellenorzes_),
          static_cast<QAbstractItemView*>(talalatok_),
          static_cast<QAbstractItemView*>(importLista_)}) {
        // A list starts without the focus highlight, and the event filter installed next switches
        // it as focus comes and goes.
        Kiemeles(v, false);
        v->installEventFilter(this);
    }
}

// Makes a named action that calls fn when triggered. It is also added to the window itself, so
// that its shortcut does not depend on the menu it is placed in. An empty key leaves it without a
// shortcut.
QAction* Szerkeszto::Uj(const QString& name, const QString& text, const QKeySequence& key,
                        void (Szerkeszto::*fn)()) {
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, fn);
    addAction(a);
    return a;
}

// Fills muv_, which Allapot and PanelMuveletek test to see whether the window is still being
// built. It runs after Epit and once only, since a second run would add the menus again.
void Szerkeszto::Menuk() {
    auto* fajl = menuBar()->addMenu(QStringLiteral("&Fájl"));
    fajl->addAction(muv_.uj = Uj("uj", QStringLiteral("Új kérdésbank"), QKeySequence::New,
                                 &Szerkeszto::UjBank));
    fajl->addAction(muv_.megnyitas = Uj("megnyitas", QStringLiteral("Megnyitás…"),
                                        QKeySequence::Open, &Szerkeszto::Megnyit));
    legutobbiMenu_ = fajl->addMenu(QStringLiteral("&Legutóbbi fájlok"));
    legutobbiMenu_->setObjectName(QStringLiteral("legutobbiak"));
    // The submenu is brought up to date when it is about to open, not when a file is opened or
    // saved.
    connect(legutobbiMenu_, &QMenu::aboutToShow, this, &Szerkeszto::LegutobbiMenu);
    fajl->addSeparator();
    fajl->addAction(muv_.mentes = Uj("mentes", QStringLiteral("Mentés"),
                                     QKeySequence(QStringLiteral("Ctrl+S")), &Szerkeszto::Ment));
    fajl->addAction(muv_.mentesMaskent =
                        Uj("mentesMaskent", QStringLiteral("Mentés másként…"),
                           QKeySequence(QStringLiteral("Ctrl+Shift+S")), &Szerkeszto::MentMaskent));
    fajl->addAction(muv_.exportalas =
                        Uj("exportalas", QStringLiteral("Exportálás…"), {}, &Szerkeszto::Exportal));
    fajl->addSeparator();
    fajl->addAction(muv_.kiprobalas = Uj("kiprobalas", QStringLiteral("Kipróbálás"),
                                         QKeySequence(Qt::Key_F5), &Szerkeszto::Kiprobalas));
    fajl->addAction(muv_.kozzetetel = Uj("kozzetetel", QStringLiteral("Közzététel…"), {},
                                         &Szerkeszto::Kozzetetel));
    fajl->addSeparator();
    // Made without Uj, which takes only the window's own void methods. Closing through
    // QWidget::close passes through closeEvent, so the question about unsaved changes is asked
    // here too.
    auto* kilep = muv_.kilepes = new QAction(QStringLiteral("Kilépés"), this);
    kilep->setObjectName(QStringLiteral("kilepes"));
    kilep->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(kilep, &QAction::triggered, this, &QWidget::close);
    fajl->addAction(kilep);

    auto* szerk = menuBar()->addMenu(QStringLiteral("S&zerkesztés"));
    // The undo stack itself keeps the text and enabled state of this action and the redo one
    // current, which is why Allapot leaves them alone.
    auto* undo = muv_.visszavonas =
        doc_.verem().createUndoAction(this, QStringLiteral("Visszavonás"));
    undo->setObjectName(QStringLiteral("visszavonas"));
    undo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    auto* redo = muv_.ujra = doc_.verem().createRedoAction(this, QStringLiteral("Újra"));
    redo->setObjectName(QStringLiteral("ujra"));
    // The menu names the step ("Visszavonás új téma"); the tool bar keeps a button of one
    // width, which the step's name would widen past a small screen's edge.
    undo->setIconText(QStringLiteral("Visszavonás"));
    redo->setIconText(QStringLiteral("Újra"));
    redo->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    addAction(undo);
    addAction(redo);
    szerk->addAction(undo);
    szerk->addAction(redo);
    szerk->addSeparator();
    szerk->addAction(muv_.torles = Uj("torles", QStringLiteral("Törlés"),
                                      QKeySequence(Qt::Key_Delete), &Szerkeszto::Torles));
    szerk->addAction(muv_.fel = Uj("fel", QStringLiteral("Feljebb"),
                                   QKeySequence(QStringLiteral("Ctrl+Up")), &Szerkeszto::Fel));
    szerk->addAction(muv_.le = Uj("le", QStringLiteral("Lejjebb"),
                                  QKeySequence(QStringLiteral("Ctrl+Down")), &Szerkeszto::Le));
    szerk->addSeparator();
    szerk->addAction(muv_.kereses = Uj("kereses", QStringLiteral("Keresés"), QKeySequence::Find,
                                       &Szerkeszto::KeresesFn));

    auto* tema = menuBar()->addMenu(QStringLiteral("&Témakör"));
    tema->addAction(muv_.ujTema =
                        Uj("ujTema", QStringLiteral("Új téma"),
                           QKeySequence(QStringLiteral("Ctrl+T")), &Szerkeszto::UjTemaFn));
    // The window's F2 renames the topic; with the focus in the answers, eventFilter claims the key
    // first and edits the answer.
    tema->addAction(muv_.temaAtnevezes =
                        Uj("temaAtnevezes", QStringLiteral("Téma átnevezése"),
                           QKeySequence(QStringLiteral("F2")), &Szerkeszto::TemaAtnevez));
    tema->addAction(muv_.temaTorles = Uj("temaTorles", QStringLiteral("Téma törlése"), {},
                                         &Szerkeszto::TemaTorol));
    tema->addAction(muv_.temaFel =
                        Uj("temaFel", QStringLiteral("Téma feljebb"), {}, &Szerkeszto::TemaFel));
    tema->addAction(muv_.temaLe =
                        Uj("temaLe", QStringLiteral("Téma lejjebb"), {}, &Szerkeszto::TemaLe));

    auto* kerdes = menuBar()->addMenu(QStringLiteral("&Kérdés"));
    kerdes->addAction(muv_.ujKerdes = Uj("ujKerdes", QStringLiteral("Új kérdés"),
                                         QKeySequence(Qt::Key_Insert), &Szerkeszto::UjKerdesFn));
    // Ctrl+D copies the question except while its text has the focus: SzovegSajatja then keeps the
    // key for the field.
    kerdes->addAction(muv_.kerdesMasolas =
                          Uj("kerdesMasolas", QStringLiteral("Kérdés másolata"),
                             QKeySequence(QStringLiteral("Ctrl+D")), &Szerkeszto::KerdesMasol));
    kerdes->addAction(muv_.kerdesTorles = Uj("kerdesTorles", QStringLiteral("Kérdés törlése"), {},
                                             &Szerkeszto::KerdesTorol));
    kerdes->addAction(muv_.kerdesFel = Uj("kerdesFel", QStringLiteral("Kérdés feljebb"), {},
                                          &Szerkeszto::KerdesFel));
    kerdes->addAction(muv_.kerdesLe = Uj("kerdesLe", QStringLiteral("Kérdés lejjebb"), {},
                                         &Szerkeszto::KerdesLe));
    kerdes->addAction(muv_.kerdesAthelyezes =
                          Uj("kerdesAthelyezes", QStringLiteral("Áthelyezés másik témakörbe…"),
                             QKeySequence(QStringLiteral("Ctrl+M")), &Szerkeszto::KerdesAthelyez));

    auto* valasz = menuBar()->addMenu(QStringLiteral("&Válasz"));
    valasz->addAction(muv_.ujValasz =
                          Uj("ujValasz", QStringLiteral("Új válasz"),
                             QKeySequence(QStringLiteral("Alt+Ins")), &Szerkeszto::UjValaszFn));
    valasz->addAction(muv_.valaszHelyes =
                          Uj("valaszHelyes", QStringLiteral("Helyes válasz be/ki"),
                             QKeySequence(QStringLiteral("Ctrl+H")), &Szerkeszto::ValaszHelyesFn));
    valasz->addAction(muv_.valaszTorles = Uj("valaszTorles", QStringLiteral("Válasz törlése"), {},
                                             &Szerkeszto::ValaszTorol));
    valasz->addAction(muv_.valaszFel = Uj("valaszFel", QStringLiteral("Válasz feljebb"), {},
                                          &Szerkeszto::ValaszFel));
    valasz->addAction(muv_.valaszLe = Uj("valaszLe", QStringLiteral("Válasz lejjebb"), {},
                                         &Szerkeszto::ValaszLe));

    auto* bar = addToolBar(QStringLiteral("Eszköztár"));
    bar->setObjectName(QStringLiteral("eszkoztar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* a :
         {muv_.mentes, muv_.ujTema, muv_.ujKerdes, muv_.ujValasz, muv_.torles, muv_.fel, muv_.le})
        bar->addAction(a);
    // insertSeparator puts the line before the given action, so saving stands apart from the
    // commands that add items.
    bar->insertSeparator(muv_.ujTema);
    bar->addSeparator();
    bar->addAction(undo);
    bar->addAction(redo);
}

void Szerkeszto::Cim() {
    // The name comes from fajl_, or from forras_ when that is empty; with neither, the bank is
    // untitled.
    QString name = fajl_.isEmpty() ? (forras_.isEmpty() ? QStringLiteral("Névtelen")
                                                        : QFileInfo(forras_).fileName())
                                   : QFileInfo(fajl_).fileName();
    // Qt shows its modified mark in place of [*] while setWindowModified is true, that is, while
    // the undo stack is away from its clean state.
    setWindowTitle(QStringLiteral("%1[*] – %2").arg(name, kCim));
    setWindowModified(!doc_.verem().isClean());
}

// Brings the counts, the status bar and the enabled actions in line with the document and the
// current topic, question and answer. It changes no selection, so handlers of selection changes
// can call it without starting a loop.
void Szerkeszto::Allapot() {
    if (!muv_.mentes) return;  // still being built
    const auto& e = doc_.ellenorzes();
    const auto hibak = e.Hibak();
    // Whatever is not an error counts as a warning: 10 entries with 3 errors read "3 hiba, 7
    // figyelmeztetés". The L in %L1 groups digits by the locale.
    const QString szamok =
        QStringLiteral("%L1 hiba, %L2 figyelmeztetés").arg(hibak).arg(e.size() - hibak);
    ellenorzesCim_->setText(QStringLiteral("&Ellenőrzés: %1").arg(szamok));
    // A screen reader names the list, not its label: the counts go with it.
    ellenorzes_->setAccessibleDescription(szamok);
    statusBar()->showMessage(QStringLiteral("%L1 témakör, %L2 kérdés")
                                 .arg(doc_.bank().temak.size())
                                 .arg(doc_.bank().kerdesek.size()));
    const bool tema = AktTema() >= 0, kerdes = AktKerdes() >= 0, valasz = AktValasz() >= 0;
    // A new item needs only its parent: a new question needs a topic, and below, a new answer
    // needs a question, whether or not either has any yet.
    for (QAction* a :
         {muv_.temaAtnevezes, muv_.temaTorles, muv_.temaFel, muv_.temaLe, muv_.ujKerdes})
        a->setEnabled(tema);
    for (QAction* a : {muv_.kerdesMasolas, muv_.kerdesTorles, muv_.kerdesFel, muv_.kerdesLe,
                       muv_.kerdesAthelyezes, muv_.ujValasz})
        a->setEnabled(kerdes);
    for (QAction* a : {muv_.valaszHelyes, muv_.valaszTorles, muv_.valaszFel, muv_.valaszLe})
        a->setEnabled(valasz);
    PanelMuveletek();
}

// Törlés, Feljebb and Lejjebb act on the panel in use: offered only when it has an item.
void Szerkeszto::PanelMuveletek() {
    if (!muv_.torles) return;  // still being built
    bool van = false;
    switch (panel_) {
        case Panel::Tema:
            van = AktTema() >= 0;
            break;
        case Panel::Kerdes:
            van = AktKerdes() >= 0;
            break;
        case Panel::Valasz:
            van = AktValasz() >= 0;
            break;
    }
    for (QAction* a : {muv_.torles, muv_.fel, muv_.le}) a->setEnabled(van);
}

int Szerkeszto::AktTema() const {
    // -1 when no topic is chosen. During a change the view's current row can differ from this for
    // a moment, and the commands go by this one.
    return kerdesModel_->tema();
}
std::ptrdiff_t Szerkeszto::AktKerdes() const {
    // An index into the whole bank, not a row of the question list; -1 when no question is shown.
    return valaszModel_->kerdes();
}
int Szerkeszto::AktValasz() const {
    const auto i = valaszok_->currentIndex();
    // Without a question there is no current answer, whatever index the table still holds.
    return AktKerdes() >= 0 && i.isValid() ? i.row() : -1;
}

void Szerkeszto::KerdesMutat(std::ptrdiff_t q) {
    // Showing the same question again would reset the text and lose the cursor. -1 is not cut
    // short, so clearing runs to the end even when no question was shown.
    if (q == AktKerdes() && q >= 0) return;
    // The model has to switch first: HelyesekValtozott, SzovegValtozott and Allapot learn the
    // current question from it.
    valaszModel_->SetKerdes(q);
    HelyesekValtozott();
    // Filling the field raises textChanged; with betoltes_ set, SzovegValtozott does not take it
    // for typing. The old value comes back when the function returns.
    const QScopedValueRollback betoltes(betoltes_, true);
    SzovegMezobe(szoveg_,
                 q >= 0 ? Megjelenit(doc_.bank().kerdesek[std::size_t(q)].szoveg) : QString());
    if (q >= 0 || !szoveg_->hasFocus()) {
        szoveg_->setEnabled(q >= 0);
    } else {
        // A command clears the field before it shows its question (a copy, an undone new
        // one): disabled now, the field would hand its focus to the answers for good.
        QTimer::singleShot(0, szoveg_, [this] {
            // By now the command may have shown its question, so the state is looked at again
            // before the field is disabled.
            if (AktKerdes() < 0) szoveg_->setEnabled(false);
        });
    }
    Allapot();
}

void Szerkeszto::HelyesekValtozott() {
    const auto q = AktKerdes();
    // The question's ticks as they are now, to be held against those remembered from the last
    // call. With {yes, no} before and {yes, yes} now, only row 1 is announced.
    std::vector<bool> most;
    if (q >= 0)
        for (const auto& v : doc_.bank().kerdesek[std::size_t(q)].valaszok)
            most.push_back(v.helyes());
    // A screen reader hears of a tick only from a change of the box's state.
    if (q == helyesekKerdes_ && most.size() == helyesek_.size() && QAccessible::isActive()) {
        if (auto* tabla = QAccessible::queryAccessibleInterface(valaszok_);
            tabla && tabla->tableInterface()) {
            for (std::size_t r = 0; r < most.size(); ++r) {
                if (most[r] == helyesek_[r]) continue;
                QAccessibleInterface* cell =
                    tabla->tableInterface()->cellAt(int(r), ValaszModel::Helyes);
                if (!cell) continue;
                QAccessible::State changed;
                // In a state change event the flag tells which state changed, not its new value,
                // so it is set for an unticking as well.
                changed.checked = true;
                QAccessibleStateChangeEvent ev(cell, changed);
                QAccessible::updateAccessibility(&ev);
                QAccessibleEvent nev(cell, QAccessible::NameChanged);  // "helyes" / "hibás"
                QAccessible::updateAccessibility(&nev);
            }
        }
    }
    // Stored even when nothing was announced, so that the next call compares with the latest
    // ticks.
    helyesekKerdes_ = q;
    helyesek_ = std::move(most);
}

void Szerkeszto::EllenorzesAktualis() {
    if (!ellenorzesAkt_.van) return;
    // With no checks left, the remembered one is forgotten; otherwise an unrelated check appearing
    // later would be selected in its place.
    const int n = ellenorzesModel_->rowCount();
    if (n == 0) {
        ellenorzesAkt_.van = false;
        return;
    }
    // The same check if it is still there; else the one that took its row, the next to mend.
    auto row = doc_.ellenorzes().Sora(ellenorzesAkt_.tema, ellenorzesAkt_.tetel);
    // If row 4 was current and 3 checks remain, the last one, row 2, is taken.
    if (row < 0) row = std::min(ellenorzesAkt_.sor, n - 1);
    // A change of the current row runs the handler connected in Epit, which remembers the new
    // check for next time.
    ellenorzes_->selectionModel()->setCurrentIndex(ellenorzesModel_->index(int(row)),
                                                   QItemSelectionModel::ClearAndSelect);
}

// Shows a place in the bank; a negative field means not given. A question without a topic brings
// its own topic, so {-1, 5, -1} opens the topic of question 5. With neither given, the first topic
// and its first question are shown. In a bank without topics everything is cleared.
void Szerkeszto::Mutasd(Hely h) {
    if (h.tema < 0 && h.kerdes >= 0 && std::size_t(h.kerdes) < doc_.bank().kerdesek.size())
        h.tema = doc_.bank().kerdesek[std::size_t(h.kerdes)].tema;
    if (h.tema < 0 && !doc_.bank().temak.empty()) h.tema = 0;
    if (h.tema < 0 || std::size_t(h.tema) >= doc_.bank().temak.size()) {
        temak_->setCurrentIndex({});
        // Called directly, because a list that already had no current row raises no signal that
        // would do it.
        kerdesModel_->SetTema(-1);
        KerdesMutat(-1);
        return;
    }
    const auto ti = temaModel_->index(h.tema);
    // The view and the question model can be out of step, for example when a reset took the view's
    // row away. Both are compared, and the topic is set in both.
    if (temak_->currentIndex() != ti || kerdesModel_->tema() != h.tema) {
        temak_->setCurrentIndex(ti);
        kerdesModel_->SetTema(h.tema);
    }
    temak_->scrollTo(ti);
    int row = h.kerdes >= 0 ? doc_.Pozicio(std::size_t(h.kerdes)) : -1;
    // The first question stands in only when none was asked for. One that was asked for but has no
    // position leaves the question empty instead of showing another in its place.
    if (row < 0 && h.kerdes < 0 && kerdesModel_->rowCount() > 0) row = 0;
    if (row >= 0) {
        const auto qi = kerdesModel_->index(row);
        if (kerdesek_->currentIndex() != qi) kerdesek_->setCurrentIndex(qi);
        kerdesek_->scrollTo(qi);
        // Needed because an unchanged current row raises no signal, although the question may have
        // been cleared meanwhile. If the signal has already shown it, KerdesMutat returns at once.
        KerdesMutat(kerdesModel_->Kerdes(row));
    } else {
        kerdesek_->setCurrentIndex({});
        KerdesMutat(-1);
    }
    // An answer number past the end is ignored, and the table keeps its current cell.
    if (h.valasz >= 0 && h.valasz < valaszModel_->rowCount()) {
        // The column in use stays: after a tick the focus stays on the tick box.
        const auto cur = valaszok_->currentIndex();
        valaszok_->setCurrentIndex(
            valaszModel_->index(h.valasz, cur.isValid() ? cur.column() : int(ValaszModel::Szoveg)));
    }
    Allapot();
}

void Szerkeszto::SzovegValtozott() {
    const auto q = AktKerdes();
    // Text filled in by program is not an edit, and with no question shown there is nothing to
    // write it to.
    if (betoltes_ || q < 0) return;
    std::string s = Tarol(szoveg_->toPlainText());
    // The comparison is made in the stored form, so a change that leaves the stored text the same
    // adds no undo step.
    if (s == doc_.bank().kerdesek[std::size_t(q)].szoveg) return;
    doc_.verem().push(KerdesSzoveg(doc_, std::size_t(q), std::move(s)));
}

bool Szerkeszto::eventFilter(QObject* o, QEvent* e) {
    // There is no return here: the view still has to handle its own focus event.
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
        if (auto* v = qobject_cast<QAbstractItemView*>(o))
            Kiemeles(v, e->type() == QEvent::FocusIn);
    // A key bound to a window shortcut is first offered to the focused widget as ShortcutOverride.
    // Accepting it there makes Qt deliver it as an ordinary KeyPress, and only that second event
    // starts the edit. Without the first step, F2 would rename the topic.
    if (o == valaszok_ &&
        (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F2 && k->modifiers() == Qt::NoModifier) {
            // In the answers F2 edits the answer's text, as in any table, not the topic's name.
            if (e->type() == QEvent::ShortcutOverride) {
                e->accept();
            } else if (AktValasz() >= 0) {
                // The text column is opened whichever column is current, the tick box's included.
                valaszok_->edit(valaszModel_->index(AktValasz(), ValaszModel::Szoveg));
            }
            return true;
        }
    }
    if (o == valaszok_ && e->type() == QEvent::KeyPress) {  // its own keys, not its item editor's
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier) {
            // Space ticks the answer in whichever column: on the text it would start an edit
            // that replaces the answer with a blank.
            ValaszHelyesFn();
            return true;
        }
    }
    if (o == szoveg_ && e->type() == QEvent::ShortcutOverride &&
        SzovegSajatja(static_cast<QKeyEvent*>(e))) {
        e->accept();  // the field's key, not the window's shortcut
        return true;
    }
    // SzovegBillentyu returns false for keys it leaves to the field, and those go on to the
    // field's own handling below.
    if (o == szoveg_ && e->type() == QEvent::KeyPress &&
        SzovegBillentyu(static_cast<QKeyEvent*>(e)))
        return true;
    return QMainWindow::eventFilter(o, e);
}

bool Szerkeszto::SzovegBillentyu(QKeyEvent* k) {
    // The same test decides in eventFilter which keys are withheld from the window's shortcuts, so
    // the two stay in agreement.
    if (!SzovegSajatja(k)) return false;
    const bool shift = k->modifiers() & Qt::ShiftModifier;
    // With Shift the anchor stays, so the moves below extend the selection.
    const auto mode = shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    switch (k->key()) {
        case Qt::Key_Z:
        case Qt::Key_Y: {
            // The field's own typing, one step on the window's stack: never another
            // question's change, which the Szerkesztés menu still undoes.
            auto& v = doc_.verem();
            // Ctrl+Z with Shift redoes, as Ctrl+Y does.
            const bool vissza = k->key() == Qt::Key_Z && !shift;
            // index() is the step a redo would run next, and the one before it is what an undo
            // takes back: at index 3 of 5 steps, undo looks at step 2 and redo at step 3. At
            // either end of the stack the number falls outside it, which the test below catches.
            const int i = vissza ? v.index() - 1 : v.index();
            const auto q = AktKerdes();
            if (q >= 0 && i >= 0 && i < v.count() &&
                SzovegLepes(v.command(i), std::size_t(q), -1)) {
                vissza ? v.undo() : v.redo();
            } else {
                statusBar()->showMessage(
                    vissza ? QStringLiteral(
                                 "A kérdés szövegében nincs visszavonható gépelés; "
                                 "más lépést a Szerkesztés menü Visszavonás parancsa von vissza.")
                           : QStringLiteral("A kérdés szövegében nincs újra elvégezhető gépelés."),
                    8000);
            }
            // The key counts as handled even when nothing was undone; passed on, it would reach
            // the field after all.
            return true;
        }
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // To the start of this or the previous paragraph, or of the next one.
            QTextCursor c = szoveg_->textCursor();
            if (k->key() == Qt::Key_Up) {
                // From the middle of a paragraph the cursor goes to that paragraph's start; only
                // from the start does it go on to the previous one. In the first paragraph the
                // move fails and the cursor stays.
                if (c.positionInBlock() == 0) c.movePosition(QTextCursor::PreviousBlock, mode);
                c.movePosition(QTextCursor::StartOfBlock, mode);
            } else if (!c.movePosition(QTextCursor::NextBlock, mode)) {
                // The last paragraph has no next one, so the cursor goes to its end.
                c.movePosition(QTextCursor::EndOfBlock, mode);
            }
            szoveg_->setTextCursor(c);
            return true;
        }
        default:
            return false;  // the field does it
    }
}

void Szerkeszto::closeEvent(QCloseEvent* e) {
    if (hatter_->Foglalt()) {
        // The work stops and leaves everything as it was; then the window closes as usual,
        // asking about unsaved changes.
        bezarasUtana_ = true;
        // bezarasUtana_ is set before this call, so the end of the work finds it however soon it
        // comes.
        hatter_->Megszakit();
        e->ignore();
        return;
    }
    if (Elhagyhato())
        e->accept();
    else
        e->ignore();
}

// --- topics

void Szerkeszto::UjTemaFn() {
    doc_.verem().push(editor::UjTema(doc_, Tarol(QStringLiteral("Új témakör"))));
    temak_->setFocus();
    // Relies on the push having made the new topic current: push runs the command at once, and the
    // name to edit is that of the current row.
    temak_->edit(temak_->currentIndex());
}

void Szerkeszto::TemaAtnevez() {
    if (AktTema() < 0) return;
    temak_->setFocus();
    // The row comes from AktTema, which may still know the topic when the list has no current row.
    temak_->edit(temaModel_->index(AktTema()));
}

void Szerkeszto::TemaTorol() {
    const int t = AktTema();
    if (t < 0) return;
    const auto n = doc_.Kerdesei(std::size_t(t)).size();
    const QString nev = Megjelenit(doc_.bank().temak[std::size_t(t)].nev);
    // Only a topic with questions needs a confirmation. An empty one goes at once, and the step on
    // the undo stack can bring it back.
    if (n > 0 && !p_.Kerdes(this, QStringLiteral("Törli a(z) „%1” témakört és %2 kérdését?")
                                      .arg(nev, QLocale().toString(qlonglong(n)))))
        return;
    doc_.verem().push(TemaTorles(doc_, std::size_t(t)));
}

void Szerkeszto::TemaMozgat(int dir) {
    const int t = AktTema(), to = t + dir;
    // dir is -1 or 1. The first topic cannot go up nor the last one down, and no step is pushed
    // for such a try. t is tested by itself because with no topic, -1 + 1 would look like a valid
    // target.
    if (t < 0 || to < 0 || to >= int(doc_.bank().temak.size())) return;
    doc_.verem().push(TemaMozgatas(doc_, std::size_t(t), std::size_t(to)));
}

// --- questions

void Szerkeszto::UjKerdesFn() {
    const int t = AktTema();
    if (t < 0) return;
    const int row = kerdesek_->currentIndex().isValid() ? kerdesek_->currentIndex().row() : -1;
    // The row counts within the topic, but the insertion needs an index into the whole bank. -1
    // tells BeszurasiHely that no question is current.
    const auto at = doc_.BeszurasiHely(std::size_t(t), row);
    doc_.verem().push(
        KerdesBeszuras(doc_, at, ForrasKerdes{t, {}, {}}, QStringLiteral("új kérdés")));
    // A disabled field takes no focus, so this relies on the push having shown the new question,
    // which enables the field in KerdesMutat.
    szoveg_->setFocus();
}

void Szerkeszto::KerdesMasol() {
    const auto q = AktKerdes();
    if (q < 0) return;
    // A real copy, not a reference: inserting into the bank can move the questions, and the
    // original with them. The copy goes in right behind its original.
    ForrasKerdes copy = doc_.bank().kerdesek[std::size_t(q)];
    doc_.verem().push(KerdesBeszuras(doc_, std::size_t(q) + 1, std::move(copy),
                                     QStringLiteral("kérdés másolata")));
}

void Szerkeszto::KerdesTorol() {
    // A true result means the deletion has been dealt with there, and the single question below is
    // not touched as well. KerdesMozgat and KerdesAthelyez begin the same way.
    if (TobbTorol()) return;
    const auto q = AktKerdes();
    if (q >= 0) doc_.verem().push(editor::KerdesTorles(doc_, std::size_t(q)));
}

void Szerkeszto::KerdesMozgat(int dir) {
    if (TobbMozgat(dir)) return;
    const auto q = AktKerdes();
    if (q < 0) return;
    // The bank indexes of the topic's questions in their order. Neighbours in the topic need not
    // be neighbours in the bank: if the topic holds 2, 7 and 9, moving 7 down swaps it with 9.
    const auto& v = doc_.Kerdesei(std::size_t(AktTema()));
    const int row = doc_.Pozicio(std::size_t(q)), to = row + dir;
    if (row < 0 || to < 0 || to >= int(v.size())) return;
    doc_.verem().push(editor::KerdesCsere(doc_, std::size_t(q), v[std::size_t(to)]));
}

void Szerkeszto::KerdesAthelyez() {
    if (TobbAthelyez()) return;
    const auto q = AktKerdes();
    if (q < 0) return;
    QStringList nevek;
    // Names are listed in the bank's order, so the number that comes back is the topic's index.
    for (const auto& t : doc_.bank().temak) nevek << Megjelenit(t.nev);
    const int t = p_.Tema(this, nevek, AktTema());
    // A negative answer means no topic was chosen. Choosing the present topic changes nothing and
    // leaves no undo step.
    if (t < 0 || t == AktTema()) return;
    doc_.verem().push(KerdesAthelyezes(doc_, std::size_t(q), std::size_t(t)));
}

// --- answers

void Szerkeszto::UjValaszFn() {
    const auto q = AktKerdes();
    if (q < 0) return;
    // The count before the insertion is also the index the new answer gets at the end.
    const auto n = doc_.bank().kerdesek[std::size_t(q)].valaszok.size();
    QUndoCommand* c = ValaszBeszuras(doc_, std::size_t(q), n, ForrasValasz{});
    doc_.verem().push(c);
    // The stack owns the command after the push; this keeps its address only to recognise it
    // later. It has to be stored before the edit opens, since closing the editor leads to
    // UjValaszVege.
    ujValasz_ = {c, std::size_t(q), n};
    valaszok_->setFocus();
    valaszok_->edit(valaszModel_->index(int(n), ValaszModel::Szoveg));
}

void Szerkeszto::UjValaszVege() {
    // Every closed editor in the table leads here, also after an edit of an old answer. Taking the
    // record out and leaving it empty makes sure a new answer is looked at only once.
    const auto uj = std::exchange(ujValasz_, {});
    auto& v = doc_.verem();
    // Still the last step: nothing was typed into the new answer (Escape, or Enter on it
    // empty), so the bank is as the step left it.
    if (!uj.lepes || v.index() == 0 || v.command(v.index() - 1) != uj.lepes) return;
    // Taken out as the step's undo would, and the step goes with it: an obsolete step is
    // dropped by the stack without being undone again.
    doc_.ValaszKivesz(uj.q, uj.i);
    const_cast<QUndoCommand*>(uj.lepes)->setObsolete(true);
    // Here undo only drops the obsolete step and moves the stack back by one. The answer itself
    // was already taken out above.
    v.undo();
    // The answer before the removed one becomes current: with the new one at 3, that is 2. If it
    // was the first, the result is -1 and no answer is chosen.
    Mutasd({-1, std::ptrdiff_t(uj.q), int(uj.i) - 1});
}

void Szerkeszto::ValaszTorol() {
    const auto q = AktKerdes();
    const int a = AktValasz();
    if (q >= 0 && a >= 0) doc_.verem().push(ValaszTorles(doc_, std::size_t(q), std::size_t(a)));
}

void Szerkeszto::ValaszHelyesFn() {
    const auto q = AktKerdes();
    const int a = AktValasz();
    if (q < 0 || a < 0) return;
    // The present state is read from the bank, and the pushed step sets the opposite.
    const bool h = doc_.bank().kerdesek[std::size_t(q)].valaszok[std::size_t(a)].helyes();
    doc_.verem().push(ValaszHelyes(doc_, std::size_t(q), std::size_t(a), !h));
}

void Szerkeszto::ValaszMozgat(int dir) {
    const auto q = AktKerdes();
    const int a = AktValasz(), to = a + dir;
    // The first answer cannot go up nor the last one down; the table's row count is the number of
    // answers.
    if (q < 0 || a < 0 || to < 0 || to >= valaszModel_->rowCount()) return;
    doc_.verem().push(ValaszCsere(doc_, std::size_t(q), std::size_t(a), std::size_t(to)));
}

// --- the keys that act on the panel in use

void Szerkeszto::Torles() {
    // Goes by the panel last used rather than by the focus, so a click on the tool bar still acts
    // on the right list. The methods called check again that there is an item.
    switch (panel_) {
        case Panel::Tema:
            TemaTorol();
            break;
        case Panel::Kerdes:
            KerdesTorol();
            break;
        case Panel::Valasz:
            ValaszTorol();
            break;
    }
}

void Szerkeszto::Fel() {
    switch (panel_) {
        case Panel::Tema:
            // -1 leads towards the start of the list; Le is the same with 1.
            TemaMozgat(-1);
            break;
        case Panel::Kerdes:
            KerdesMozgat(-1);
            break;
        case Panel::Valasz:
            ValaszMozgat(-1);
            break;
    }
}

void Szerkeszto::Le() {
    switch (panel_) {
        case Panel::Tema:
            TemaMozgat(1);
            break;
        case Panel::Kerdes:
            KerdesMozgat(1);
            break;
        case Panel::Valasz:
            ValaszMozgat(1);
            break;
    }
}

void Szerkeszto::KeresesFn() {
    fulek_->setCurrentIndex(0);
    keresett_->setFocus();
    // With the old text selected, typing a new one replaces it.
    keresett_->selectAll();
}

void Szerkeszto::Kereses(const QString& needle) {
    Keresett k;
    // The lambda writes into the local k by reference, so Hatterben must not return before the
    // work has ended. False means the search was interrupted, and k is then thrown away.
    if (!Hatterben(QStringLiteral("Keresés…"), [&](const Progress& progress) {
            k = Keres(doc_.bank(), needle, kTalalatMax, progress);
        })) {
        // The list shown stays: it still describes the bank.
        statusBar()->showMessage(QStringLiteral("A keresés megszakítva."), 8000);
        return;
    }
    // Taken before the move below, after which k no longer holds the hits.
    const auto n = k.talalatok.size();
    talalatModel_->Set(std::move(k));
    fulek_->setCurrentIndex(0);
    // The first hit becomes current but is not opened; the window goes to a hit only when it is
    // clicked or activated.
    if (n > 0) talalatok_->setCurrentIndex(talalatModel_->index(0));
}

}  // namespace vemsa::editor
