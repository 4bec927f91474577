#pragma once
// The teachers' question editor window: topics on the left, the chosen topic's questions in
// the middle, the chosen question with its answers on the right, the checks always in view
// below, with search and an import's messages beside them.

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bank/diagnostic.h"
#include "bank/progress.h"
#include "controls/dialogs.h"
#include "editor/dokumentum.h"
#include "editor/fajl.h"
#include "editor/szurok.h"
#include "formats/formats.h"

class QAbstractItemView;
class QAction;
class QMimeData;
class QFileSystemWatcher;
class QUndoCommand;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QModelIndex;
class QKeyEvent;
class QPlainTextEdit;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace vemsa::editor {

class TemaModel;
class KerdesModel;
class ValaszModel;
class EllenorzesModel;
class TalalatModel;
class Statisztika;
class Folyamat;
class Hatter;

// The editor's name, in the window's title and its boxes'.
extern const QString kCim;

// The window's questions to the teacher, behind an interface so that tests answer them: the
// boxes every window shows, and the editor's own questions.
class Parbeszedek : public controls::Uzenetek {
  public:
    enum class Valasz { Mentes, Elvetes, Megse };
    enum class Cel { Megnyitas, Mentes, Exportalas, Importalas };
    using Uzenetek::Hiba;
    using Uzenetek::Kerdes;
    using Uzenetek::Tajekoztatas;
    // The shared boxes under the editor's name. A question leans to No: most ask before a
    // deletion or an overwrite.
    bool Kerdes(QWidget* parent, const QString& text) {
        return Kerdes(parent, kCim, text, Alap::Nem);
    }
    void Hiba(QWidget* parent, const QString& text) { Hiba(parent, kCim, text); }
    void Tajekoztatas(QWidget* parent, const QString& text) { Tajekoztatas(parent, kCim, text); }
    // Unsaved changes: "Mentés", "Elvetés" or "Mégse".
    virtual Valasz MentsukE(QWidget* parent, const QString& fajl) = 0;
    // One of the buttons named, by its index; the last is the one Escape gives.
    virtual int Valasztas(QWidget* parent, const QString& text, const QStringList& gombok) = 0;
    // A file to open or write; empty when cancelled. `szuro` is the chosen filter.
    virtual QString Fajl(QWidget* parent, Cel cel, const QString& javaslat,
                         const QStringList& szurok, QString* szuro) = 0;
    // A topic from the list, or -1 when cancelled.
    virtual int Tema(QWidget* parent, const QStringList& nevek, int jelenlegi) = 0;
};

// An imported file's text for the source view, in the encoding the import read it in
// (UTF-16, UTF-8, or Windows-1250 for one that is surely not UTF-8).
QString ForrasSzovege(const QByteArray& bytes);

class QtParbeszedek final : public Parbeszedek {
  public:
    bool Kerdes(QWidget* parent, const QString& caption, const QString& text, Alap alap) override {
        return boxes_.Kerdes(parent, caption, text, alap);
    }
    void Hiba(QWidget* parent, const QString& caption, const QString& text) override {
        boxes_.Hiba(parent, caption, text);
    }
    void Tajekoztatas(QWidget* parent, const QString& caption, const QString& text) override {
        boxes_.Tajekoztatas(parent, caption, text);
    }
    Valasz MentsukE(QWidget* parent, const QString& fajl) override;
    int Valasztas(QWidget* parent, const QString& text, const QStringList& gombok) override;
    QString Fajl(QWidget* parent, Cel cel, const QString& javaslat, const QStringList& szurok,
                 QString* szuro) override;
    int Tema(QWidget* parent, const QStringList& nevek, int jelenlegi) override;

  private:
    controls::QtUzenetek boxes_;
};

// The window's actions, each a member: a misspelt name does not compile. Each keeps its
// object name too (the same as its member's), for tools that look from outside.
struct Muveletek {
    // Fájl
    QAction *uj = nullptr, *megnyitas = nullptr, *importalasBankba = nullptr, *mentes = nullptr,
            *mentesMaskent = nullptr, *exportalas = nullptr, *kiprobalas = nullptr,
            *kozzetetel = nullptr, *beallitasok = nullptr, *kilepes = nullptr;
    // Szerkesztés
    QAction *visszavonas = nullptr, *ujra = nullptr, *masolas = nullptr, *beillesztes = nullptr,
            *torles = nullptr, *fel = nullptr, *le = nullptr, *kereses = nullptr;
    // Témakör
    QAction *ujTema = nullptr, *temaAtnevezes = nullptr, *temaTorles = nullptr, *temaFel = nullptr,
            *temaLe = nullptr;
    // Kérdés
    QAction *ujKerdes = nullptr, *kerdesMasolas = nullptr, *kerdesTorles = nullptr,
            *kerdesFel = nullptr, *kerdesLe = nullptr, *kerdesAthelyezes = nullptr;
    // Válasz
    QAction *ujValasz = nullptr, *valaszHelyes = nullptr, *valaszTorles = nullptr,
            *valaszFel = nullptr, *valaszLe = nullptr;
    // Eredmények
    QAction *eredmenyekMegnyitasa = nullptr, *statisztikaPanel = nullptr;
};

class Szerkeszto : public QMainWindow {
    Q_OBJECT
  public:
    explicit Szerkeszto(Parbeszedek& p, QWidget* parent = nullptr);
    // Long work (opening, saving, searching) shows its progress through f.
    Szerkeszto(Parbeszedek& p, Folyamat& f, QWidget* parent = nullptr);
    ~Szerkeszto() override;

    // Each asks about unsaved changes first; false when the teacher cancelled or it failed.
    bool Megnyitas(const QString& path, std::optional<formats::Format> format = std::nullopt);
    bool Uj();
    bool Mentes();
    bool MentesMaskent(const QString& path = {});
    bool Exportalas(const QString& path, formats::Format format);
    // True when the window may drop the bank: saved, discarded, or nothing changed.
    bool Elhagyhato();

    Dokumentum& dokumentum() { return doc_; }
    const QString& fajl() const { return fajl_; }
    const Muveletek& muveletek() const { return muv_; }
    void Mutasd(Hely h);
    // The chosen topic, the chosen question (bank index) and answer row, or -1.
    int AktTema() const;
    std::ptrdiff_t AktKerdes() const;
    int AktValasz() const;
    QStringList Legutobbiak() const;
    void Kereses(const QString& needle);

    // New features (funkciok.cpp).
    // A file's questions added to the open bank by topic name, as one undo step.
    bool ImportalasBankba(const QString& path,
                          std::optional<formats::Format> format = std::nullopt);
    // The bank questions selected in the question list, ascending (at least the current one).
    std::vector<std::size_t> KijeloltKerdesek() const;
    // A bank recovered after a crash, shown as unsaved changes to the bank file `fajl`, which
    // the window that crashed had read or saved as `pecset` (unknown: none).
    void Visszaallit(Forras bank, const QString& fajl, std::optional<Pecset> pecset);
    // The bank file as read or last written, which a save compares with the disk.
    const Pecset& pecset() const { return pecset_; }
    // Runs munka off the window's thread with a progress bar titled cim (folyamat.h); false
    // when the teacher stopped it, or another work was running.
    bool Hatterben(const QString& cim, const std::function<void(const Progress&)>& munka);

    // Kipróbálás and Közzététel (kozzetetel.cpp): the candidate's program started on a copy
    // of the bank as it stands, and the bank saved where that program reads it.
    void Kiprobalas();
    void Kozzetetel();

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    enum class Panel { Tema, Kerdes, Valasz };
    void Epit();
    void Menuk();
    QAction* Uj(const QString& name, const QString& text, const QKeySequence& key,
                void (Szerkeszto::*fn)());
    void Cim();
    void Allapot();
    void KerdesMutat(std::ptrdiff_t q);
    void EllenorzesAktualis();
    void HelyesekValtozott();
    void SzovegValtozott();
    void LegutobbiHozzaad(const QString& path,
                          std::optional<formats::Format> format = std::nullopt);
    void LegutobbiMenu();
    // False, and says why, while the checks list an error.
    bool Mentheto();
    bool Exportalhato();
    bool Ir(const QString& path);
    // False, and says why, when a save cannot or should not go to path: not a file, the
    // imported source (for a bank), or a file of several names the teacher left alone.
    bool Celhely(const QString& path, bool bank);
    // Before writing over the open bank file: false when it changed on disk since it was
    // read or saved and the teacher did not choose to overwrite it.
    bool LemezEllenoriz(const QString& path);
    // The open bank file changed on disk (the watcher's notice).
    void LemezenValtozott();
    // Watches the bank file being edited, and takes its stamp as the one seen.
    void Figyel();
    // The question's text: its own undo and cursor keys.
    bool SzovegBillentyu(QKeyEvent* k);
    // A new answer's field closed: an answer left empty goes with its step.
    void UjValaszVege();
    // Opens without asking about unsaved changes.
    bool Betolt(const QString& path, std::optional<formats::Format> format);
    void Uzenetek(const QString& path, const Diagnostics& diagnostics, bool bankfajl);
    void ImportHely(const QModelIndex& i);

    // The actions' handlers.
    void UjBank() { Uj(); }
    void Megnyit();
    void Ment() { Mentes(); }
    void MentMaskent() { MentesMaskent(); }
    void Exportal();
    void UjTemaFn();
    void TemaAtnevez();
    void TemaTorol();
    void TemaFel() { TemaMozgat(-1); }
    void TemaLe() { TemaMozgat(1); }
    void TemaMozgat(int dir);
    void UjKerdesFn();
    void KerdesMasol();
    void KerdesTorol();
    void KerdesFel() { KerdesMozgat(-1); }
    void KerdesLe() { KerdesMozgat(1); }
    void KerdesMozgat(int dir);
    void KerdesAthelyez();
    void UjValaszFn();
    void ValaszTorol();
    void PanelMuveletek();
    void ValaszHelyesFn();
    void ValaszFel() { ValaszMozgat(-1); }
    void ValaszLe() { ValaszMozgat(1); }
    void ValaszMozgat(int dir);
    void Torles();
    void Fel();
    void Le();
    void KeresesFn();

    // The "Statisztika" panel and its menu item (statisztika.cpp).
    void Statisztikak();
    void EredmenyekMegnyitasa();
    Statisztika* statisztika_ = nullptr;

    // New features (funkciok.cpp).
    void Funkciok();
    void ImportBankbaFn();
    void Kijelol(const std::vector<std::size_t>& qs);
    // With more than one question selected, these act on all of them as one step and say
    // true; else false, and the one-question command acts.
    bool TobbTorol();
    bool TobbMozgat(int dir);
    bool TobbAthelyez();
    // The selected questions to the clipboard (the editor's own form, and the bank's text
    // form for any program); pasted into the topic shown, after the question shown.
    void Masolas();
    void Beillesztes();
    // Drag and drop in the lists of topics and questions: the drag's start, and a drop at
    // `pos` of view v; true when it was taken.
    void Huzas(QAbstractItemView* v);
    bool Ejtes(QAbstractItemView* v, const QPoint& pos, const QMimeData* mime);
    // The errors of a file read in part, listed above the checks until the teacher marks
    // each mended; saving waits for them. `csere` starts the list over.
    void ImportHibak(const QString& path, const Diagnostics& diagnostics, bool csere);
    std::size_t ImportHibakSzama() const;
    // Keeps the file a save replaces; false when that failed and the teacher chose not to save.
    bool MasolatEloszor(const QString& path);
    // The copy failed for the reason `hiba`: whether the teacher saves without it.
    bool MasolatNelkul(const QString& path, const QString& hiba);
    QStandardItemModel* importHibakModel_ = nullptr;
    QListView* importHibak_ = nullptr;
    QLabel* importHibakCim_ = nullptr;

    // The boxes the window was given, counted (parbeszedek.cpp). While one is open, the
    // handler that opened it holds places in the bank taken before it (a topic's index, the
    // selected questions): a reload then would leave them pointing into another bank.
    class Szamolt final : public Parbeszedek {
      public:
        explicit Szamolt(Parbeszedek& p) : p_(p) {}
        using Parbeszedek::Hiba;
        using Parbeszedek::Kerdes;
        using Parbeszedek::Tajekoztatas;
        bool Nyitva() const { return nyitva_ > 0; }
        // `fn` runs when the last box open closes.
        void Utana(std::function<void()> fn) { utana_ = std::move(fn); }
        bool Kerdes(QWidget* parent, const QString& caption, const QString& text,
                    Alap alap) override;
        void Hiba(QWidget* parent, const QString& caption, const QString& text) override;
        void Tajekoztatas(QWidget* parent, const QString& caption, const QString& text) override;
        Valasz MentsukE(QWidget* parent, const QString& fajl) override;
        int Valasztas(QWidget* parent, const QString& text, const QStringList& gombok) override;
        QString Fajl(QWidget* parent, Cel cel, const QString& javaslat, const QStringList& szurok,
                     QString* szuro) override;
        int Tema(QWidget* parent, const QStringList& nevek, int jelenlegi) override;

      private:
        template <typename Fn>
        auto Szamolva(Fn&& fn);
        Parbeszedek& p_;
        int nyitva_ = 0;
        std::function<void()> utana_;
    };
    Szamolt p_;
    std::unique_ptr<Folyamat> sajatFolyamat_;  // when none was given
    std::unique_ptr<Hatter> hatter_;
    bool lemezUtana_ = false;    // the file changed while a work ran: looked at after it
    bool bezarasUtana_ = false;  // the window was closed while a work ran
    Muveletek muv_;
    Dokumentum doc_;
    QString fajl_;           // where Mentés writes; empty for a new or imported bank
    QString forras_;         // what was opened, for the title of an imported bank
    bool betoltes_ = false;  // the window is filling its own fields
    Panel panel_ = Panel::Kerdes;

    TemaModel* temaModel_;
    KerdesModel* kerdesModel_;
    ValaszModel* valaszModel_;
    EllenorzesModel* ellenorzesModel_;
    TalalatModel* talalatModel_;
    QStandardItemModel* importModel_;

    QListView* temak_;
    QListView* kerdesek_;
    QPlainTextEdit* szoveg_;
    QTableView* valaszok_;
    // The ticks of the question shown, to tell a screen reader which box changed.
    std::ptrdiff_t helyesekKerdes_ = -1;
    std::vector<bool> helyesek_;
    QListView* ellenorzes_;
    // The check in hand: an edit repaints or resets the list, and this one stays current.
    struct {
        bool van = false;
        int sor = 0;
        std::size_t tema = 0;
        Tetel tetel;
    } ellenorzesAkt_;
    QLabel* ellenorzesCim_;
    QLineEdit* keresett_;
    QLabel* talalatCim_;
    QListView* talalatok_;
    QListView* importLista_;
    QPlainTextEdit* importForras_;  // the imported file, at the line of a message
    QWidget* importOldal_;
    QString importFajl_;
    bool importBetoltve_ = false;
    QTabWidget* fulek_;
    QMenu* legutobbiMenu_;
    QFileSystemWatcher* figyelo_;
    Pecset pecset_;  // the bank file as read or last written
    Pecset lattuk_;  // a change on disk the teacher was already told of
    bool lemezKerdes_ = false;
    QStringList linkKerdezve_;  // hard-linked files the teacher agreed to save
    struct {
        const QUndoCommand* lepes = nullptr;  // the step of a new answer being typed
        std::size_t q = 0, i = 0;
    } ujValasz_;
};

}  // namespace vemsa::editor
