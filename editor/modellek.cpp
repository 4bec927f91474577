/*
 * Presents the document's bank to Qt views as topics, questions, answers, checks and search hits,
 * and holds the search that finds the hits. The models keep no copy of the texts: data() reads the
 * bank at each call, and the row counts they cache change only inside a model reset, so that views
 * and models agree. Edits travel the other way: setData pushes a command on d_.verem(), and the
 * models refresh when the document signals a change. Rows, positions within a topic and question
 * indexes in the whole bank are different numbers, converted by Kerdes, Pozicio and Kerdesei.
 */
#include "editor/modellek.h"

#include <QApplication>
#include <QLocale>
#include <QStyle>
#include <algorithm>
#include <atomic>
#include <thread>

#include "bank/codepage.h"
#include "bank/gyanus.h"
#include "bank/limits.h"
#include "editor/parancsok.h"
#include "editor/szoveg.h"

namespace vemsa::editor {

// The text's first line, cut to `max` characters. With max 60 at most 600 bytes are decoded,
// however long the text is.
QString EgySor(std::string_view s, int max) {
    // Only the head of a long text is converted: enough bytes for `max` characters, each of
    // which may be a reference of up to 10.
    std::string_view head = s.substr(0, std::size_t(max) * 10);
    if (const auto nl = head.find_first_of("\r\n"); nl != std::string_view::npos)
        head = head.substr(0, nl);
    QString line = QString::fromStdString(cp1250::Decode(head));
    // head is shorter than s also when a line break ended it, so a short first line still shows
    // that more follows: "Ab\ncd" becomes "Ab…".
    if (line.size() > max || head.size() < s.size()) {
        line.truncate(max);
        line += QStringLiteral("…");
    }
    return line;
}

// Unlike EgySor it keeps the line breaks, so a tooltip shows several lines; the limit on converted
// bytes is the same.
QString Buborek(std::string_view s, int max) {
    const std::string_view head = s.substr(0, std::size_t(max) * 10);
    QString text = QString::fromStdString(cp1250::Display(cp1250::Decode(head)));
    if (text.size() > max || head.size() < s.size()) {
        text.truncate(max);
        text += QStringLiteral("…");
    }
    return text;
}

// Indexes come in from 0 and are shown from 1, and a negative pos or valasz leaves its part out.
// For an unnamed topic, 2, 4, 0 gives "3. témakör, 5. kérdés, 1. válasz". A topic outside the bank
// gives an empty string.
QString HelyNev(const Dokumentum& d, int tema, int pos, int valasz) {
    if (tema < 0 || std::size_t(tema) >= d.bank().temak.size()) return {};
    QString s = EgySor(d.bank().temak[std::size_t(tema)].nev, 60);
    if (s.isEmpty()) s = QStringLiteral("%1. témakör").arg(tema + 1);
    if (pos >= 0) s += QStringLiteral(", %1. kérdés").arg(pos + 1);
    if (valasz >= 0) s += QStringLiteral(", %1. válasz").arg(valasz + 1);
    return s;
}

// --- topics

TemaModel::TemaModel(Dokumentum& d, QObject* parent)
    : QAbstractListModel(parent), d_(d), sorok_(int(d.bank().temak.size())) {
    // The reset opens before the bank changes and closes after it, with the new count taken in
    // between. The two signals must therefore come in pairs, or the views stay in an unfinished
    // reset.
    connect(&d_, &Dokumentum::SzerkezetElott, this, &TemaModel::beginResetModel);
    connect(&d_, &Dokumentum::Szerkezet, this, [this] {
        sorok_ = int(d_.bank().temak.size());
        endResetModel();
    });
    connect(&d_, &Dokumentum::TemaAdat, this,
            [this](int t) { emit dataChanged(index(t), index(t)); });
}

int TemaModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : sorok_;
}

QVariant TemaModel::data(const QModelIndex& index, int role) const {
    // Checked against the bank and not sorok_, which lags behind while a structure change is under
    // way.
    if (!index.isValid() || std::size_t(index.row()) >= d_.bank().temak.size()) return {};
    const auto& t = d_.bank().temak[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole: {
            // On one line: the list's lines are all as tall as its first, and a second line
            // would be cut off with the count after it.
            QString nev = Megjelenit(t.nev);
            nev.replace(QLatin1Char('\n'), QLatin1Char(' '));
            return QStringLiteral("%1 (%2)").arg(nev, QLocale().toString(t.db));
        }
        case Qt::EditRole:
            return Megjelenit(t.nev);
        case Qt::ToolTipRole:
            // The name, which the row may cut, as long as a tooltip can show (a screen reader
            // reads the row's whole text).
            return QStringLiteral("%1 (%2 kérdés)").arg(Buborek(t.nev), QLocale().toString(t.db));
        default:
            return {};
    }
}

bool TemaModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() ||
        std::size_t(index.row()) >= d_.bank().temak.size())
        return false;
    const auto t = std::size_t(index.row());
    std::string nev = Tarol(value.toString().trimmed());
    // Closing the editor with the name unchanged, or changed only by spaces at its ends, adds no
    // undo step.
    if (nev == d_.bank().temak[t].nev) return false;
    d_.verem().push(TemaAtnevezes(d_, t, std::move(nev)));
    return true;
}

Qt::ItemFlags TemaModel::flags(const QModelIndex& index) const {
    const auto f = QAbstractListModel::flags(index);
    return index.isValid() ? f | Qt::ItemIsEditable : f;
}

// --- questions

KerdesModel::KerdesModel(Dokumentum& d, QObject* parent) : QAbstractListModel(parent), d_(d) {
    connect(&d_, &Dokumentum::SzerkezetElott, this, &KerdesModel::beginResetModel);
    connect(&d_, &Dokumentum::Szerkezet, this, [this] {
        // A topic index past the new end becomes -1, which shows no questions; it has to be
        // settled before Sorai uses it.
        if (tema_ >= int(d_.bank().temak.size())) tema_ = -1;
        sorok_ = Sorai();
        endResetModel();
    });
    // q is an index in the whole bank. Questions of other topics are skipped, and Pozicio turns q
    // into the row to repaint.
    connect(&d_, &Dokumentum::KerdesAdat, this, [this](std::size_t q) {
        if (tema_ < 0 || d_.bank().kerdesek[q].tema != tema_) return;
        const int r = d_.Pozicio(q);
        if (r >= 0) emit dataChanged(index(r), index(r));
    });
}

void KerdesModel::SetTema(int t) {
    // Choosing the same topic again must not reset the model, as a reset makes views lose their
    // selection and current row.
    if (t == tema_) return;
    beginResetModel();
    tema_ = t;
    sorok_ = Sorai();
    endResetModel();
}

int KerdesModel::Sorai() const {
    return tema_ < 0 ? 0 : int(d_.Kerdesei(std::size_t(tema_)).size());
}

// From row to index in the whole bank, or -1 if there is none. If the topic's questions are 4, 9
// and 12, row 1 gives 9 and row 3 gives -1.
std::ptrdiff_t KerdesModel::Kerdes(int r) const {
    if (tema_ < 0 || r < 0) return -1;
    const auto& v = d_.Kerdesei(std::size_t(tema_));
    return std::size_t(r) < v.size() ? std::ptrdiff_t(v[std::size_t(r)]) : -1;
}

int KerdesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : sorok_;
}

QVariant KerdesModel::data(const QModelIndex& index, int role) const {
    const auto q = Kerdes(index.row());
    if (q < 0) return {};
    const auto& k = d_.bank().kerdesek[std::size_t(q)];
    if (role == Qt::DisplayRole) {
        QString line = EgySor(k.szoveg);
        // Only a text with nothing in it gets this label; one that opens with a line break shows
        // "…" from EgySor.
        if (line.isEmpty()) line = QStringLiteral("(üres kérdés)");
        return QStringLiteral("%1. %2").arg(index.row() + 1).arg(line);
    }
    if (role == Qt::ToolTipRole) return Buborek(k.szoveg);
    // Screen readers get the whole question, neither cut to one line nor to a length.
    if (role == Qt::AccessibleTextRole)
        return QStringLiteral("%1. %2").arg(index.row() + 1).arg(Megjelenit(k.szoveg));
    return {};
}

// --- answers

ValaszModel::ValaszModel(Dokumentum& d, QObject* parent) : QAbstractTableModel(parent), d_(d) {
    connect(&d_, &Dokumentum::KerdesAdat, this, &ValaszModel::Valtozott);
}

// Resets even when q is the current question: Valtozott relies on that to take over a new number
// of answers. A negative q empties the table; any other must be a valid index in the bank.
void ValaszModel::SetKerdes(std::ptrdiff_t q) {
    beginResetModel();
    q_ = q;
    rows_ = q_ < 0 ? 0 : int(d_.bank().kerdesek[std::size_t(q_)].valaszok.size());
    endResetModel();
}

void ValaszModel::Valtozott(std::size_t q) {
    if (q_ < 0 || q != std::size_t(q_)) return;
    const int n = int(d_.bank().kerdesek[q].valaszok.size());
    // An edit of the texts or marks repaints both columns and keeps the user's place; only an
    // added or removed answer needs the reset.
    if (n != rows_) {
        SetKerdes(q_);
    } else if (n > 0) {
        emit dataChanged(index(0, 0), index(n - 1, 1));
    }
}

int ValaszModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

bool ValaszModel::Van(const QModelIndex& index) const {
    // A row told of may be gone from the bank until the change reaches this model.
    return q_ >= 0 && std::size_t(q_) < d_.bank().kerdesek.size() && index.isValid() &&
           index.row() < rows_ &&
           std::size_t(index.row()) < d_.bank().kerdesek[std::size_t(q_)].valaszok.size();
}
int ValaszModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant ValaszModel::data(const QModelIndex& index, int role) const {
    if (!Van(index)) return {};
    const auto& v = d_.bank().kerdesek[std::size_t(q_)].valaszok[std::size_t(index.row())];
    // This column has a check box and no display text; the word for its state goes to tooltips and
    // screen readers.
    if (index.column() == Helyes) {
        if (role == Qt::CheckStateRole) return v.helyes() ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return v.helyes() ? QStringLiteral("helyes") : QStringLiteral("hibás");
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) return Megjelenit(v.szoveg);
    return {};
}

bool ValaszModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!Van(index)) return false;
    const auto q = std::size_t(q_);
    const auto i = std::size_t(index.row());
    if (index.column() == Helyes && role == Qt::CheckStateRole) {
        // Qt::Checked is 2, so a caller must pass a check state: a bool true converts to 1 and
        // would count as unchecked.
        const bool h = value.toInt() == Qt::Checked;
        if (h == d_.bank().kerdesek[q].valaszok[i].helyes()) return false;
        d_.verem().push(ValaszHelyes(d_, q, i, h));
        return true;
    }
    if (index.column() == Szoveg && role == Qt::EditRole) {
        std::string s = Tarol(value.toString());
        // Compared in stored form, so an unchanged text adds no undo step. Spaces at the ends are
        // kept here, unlike in a topic's name.
        if (s == d_.bank().kerdesek[q].valaszok[i].szoveg) return false;
        d_.verem().push(ValaszSzoveg(d_, q, i, std::move(s)));
        return true;
    }
    return false;
}

Qt::ItemFlags ValaszModel::flags(const QModelIndex& index) const {
    auto f = QAbstractTableModel::flags(index);
    if (!index.isValid()) return f;
    // The mark is switched by its check box alone and the text by an editor, matching the roles
    // setData accepts for each column.
    return index.column() == Helyes ? f | Qt::ItemIsUserCheckable : f | Qt::ItemIsEditable;
}

QVariant ValaszModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    return section == Helyes ? QStringLiteral("Helyes") : QStringLiteral("Válasz");
}

// --- checks

EllenorzesModel::EllenorzesModel(Dokumentum& d, QObject* parent)
    : QAbstractListModel(parent), d_(d), sorok_(int(d.ellenorzes().size())) {
    connect(&d_, &Dokumentum::EllenorzesValtozott, this, &EllenorzesModel::Valtozott);
    // The messages begin with the topic's name, so renaming one changes their text even if the
    // checks stay the same.
    connect(&d_, &Dokumentum::TemaAdat, this, &EllenorzesModel::Valtozott);
}

// Only the pointer is kept. The vector must outlive its use here, and this must be called again
// when it is replaced or goes away; null takes the result rows off the list.
void EllenorzesModel::Eredmenyek(const std::vector<EredmenyJelzes>* jelzesek) {
    beginResetModel();
    eredmenyek_ = jelzesek;
    sorok_ = Sorai();
    endResetModel();
}

// Result rows come after the checks: with 5 checks and 3 results, row 6 is result 1, while rows 0
// to 4 and row 8 give null. A result whose question is no longer in the bank gives null as well.
const EredmenyJelzes* EllenorzesModel::Jelzes(int row) const {
    const auto n = d_.ellenorzes().size();
    if (!eredmenyek_ || row < 0 || std::size_t(row) < n ||
        std::size_t(row) - n >= eredmenyek_->size())
        return nullptr;
    const EredmenyJelzes& j = (*eredmenyek_)[std::size_t(row) - n];
    return j.kerdes < d_.bank().kerdesek.size() ? &j : nullptr;
}

void EllenorzesModel::Valtozott() {
    // Most edits leave the number of checks as it was (a keystroke): the rows are repainted,
    // not laid out again, which with a million checks is most of a keystroke's cost.
    const int n = Sorai();
    // With no rows there is no last index to repaint up to, so an empty list takes the reset
    // below.
    if (n == sorok_ && n > 0) {
        emit dataChanged(index(0), index(n - 1), {Qt::DisplayRole, Qt::DecorationRole});
        return;
    }
    beginResetModel();
    sorok_ = n;
    endResetModel();
}

int EllenorzesModel::Sorai() const {
    return int(d_.ellenorzes().size() + (eredmenyek_ ? eredmenyek_->size() : 0));
}

int EllenorzesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : sorok_;
}

Hely EllenorzesModel::HelyE(int row) const {
    if (const EredmenyJelzes* j = Jelzes(row))
        return {int(d_.bank().kerdesek[j->kerdes].tema), std::ptrdiff_t(j->kerdes), -1};
    const auto [t, e] = d_.ellenorzes().Sor(std::size_t(row));
    if (!e) return {};
    Hely h{int(t)};
    // A check names its question by position in the topic, while Hely wants the index in the whole
    // bank. Checks on the topic itself have a negative kerdes and leave the field as it is.
    if (e->kerdes >= 0) h.kerdes = std::ptrdiff_t(d_.Kerdesei(t)[std::size_t(e->kerdes)]);
    h.valasz = e->valasz;
    return h;
}

QString EllenorzesModel::Szoveg(int row) const {
    if (const EredmenyJelzes* j = Jelzes(row))
        return QStringLiteral("%1: eredmények: %2")
            .arg(HelyNev(d_, d_.bank().kerdesek[j->kerdes].tema, d_.Pozicio(j->kerdes), -1),
                 j->szoveg);
    const auto [t, e] = d_.ellenorzes().Sor(std::size_t(row));
    if (!e) return {};
    QString uzenet;
    // masik depends on the kind of problem: a topic index, a question's position in its topic, a
    // character code or an answer index. meret is a size or count for the limits, but a line
    // number for ElgepeltJel.
    switch (e->gond) {
        case Gond::UresTema:
            uzenet = QStringLiteral("a témakörnek nincs neve");
            break;
        case Gond::AzonosNev:
            uzenet = QStringLiteral(
                         "ugyanilyen nevű témakör már van (%1. témakör): a vizsgázó két "
                         "egyforma nevet lát; nevezze át, vagy helyezze át a kérdéseit")
                         .arg(e->masik + 1);
            break;
        case Gond::UresTemakor:
            uzenet = QStringLiteral("a témakörben nincs kérdés");
            break;
        case Gond::UresKerdes:
            uzenet = QStringLiteral("a kérdésnek nincs szövege");
            break;
        case Gond::UresValasz:
            uzenet = QStringLiteral("a válasznak nincs szövege");
            break;
        case Gond::NincsValasz:
            uzenet = QStringLiteral("a kérdésnek nincs válasza");
            break;
        case Gond::NincsHelyes:
            uzenet = QStringLiteral(
                "nincs helyes válasz: a program akkor fogadja el, ha a "
                "vizsgázó egyik választ sem jelöli meg");
            break;
        case Gond::Ismetlodo:
            uzenet = QStringLiteral("ugyanez a kérdés a témakörben már szerepel (%1. kérdés)")
                         .arg(e->masik + 1);
            break;
        case Gond::TulHosszu:
            // The limit named follows from what the check points at: no question means the topic's
            // name, a question without an answer its text, and both the answer's text.
            uzenet = QStringLiteral("a szöveg ") +
                     QString::fromStdString(korlat::Uzenet(
                         e->kerdes < 0
                             ? korlat::Mi::TemaHossz
                             : (e->valasz < 0 ? korlat::Mi::KerdesHossz : korlat::Mi::ValaszHossz),
                         e->meret));
            break;
        case Gond::TulSokValasz:
            uzenet = QStringLiteral("a kérdésnek ") +
                     QString::fromStdString(korlat::Uzenet(korlat::Mi::ValaszDb, e->meret));
            break;
        case Gond::ElgepeltJel: {
            std::string jel = gyanus::JelUzenet(char32_t(e->masik));
            // The sentence continues after a colon here, so its first byte is overwritten with a
            // small letter. That works only while JelUzenet returns a text starting with a
            // one-byte E.
            jel[0] = 'e';
            uzenet =
                QStringLiteral("a szöveg %1. sora: ").arg(e->meret) + QString::fromStdString(jel);
            break;
        }
        case Gond::Lathatatlan:
            uzenet = QString::fromStdString(gyanus::LathatatlanUzenet(char32_t(e->masik)));
            break;
        case Gond::Hasonlo: {
            const auto q = d_.bank().kerdesek[d_.Kerdesei(t)[std::size_t(e->kerdes)]];
            // A view into q, which has to live until HasonloUzenet has built its message.
            const std::string_view masik = q.valaszok[std::size_t(e->masik)].szoveg;
            // The last argument tells whether the two answers are identical or merely alike.
            uzenet = QStringLiteral("a válasz ") +
                     QString::fromStdString(
                         gyanus::HasonloUzenet(std::size_t(e->masik), masik,
                                               masik == q.valaszok[std::size_t(e->valasz)].szoveg));
            break;
        }
    }
    // Below, U+2068 opens a directional isolate and U+2069 closes it.
    QString hely = HelyNev(d_, int(t), e->kerdes, e->valasz);
    // A topic's name with a direction control in it turns only itself round, not the message.
    if (e->gond == Gond::Lathatatlan && e->kerdes < 0) hely = QChar(0x2068) + hely + QChar(0x2069);
    // All three parts go into one arg call, so a "%2" inside a topic's name stays as it is;
    // chained calls would fill it in.
    return QStringLiteral("%1: %2: %3")
        .arg(hely, e->hiba() ? QStringLiteral("hiba") : QStringLiteral("figyelmeztetés"), uzenet);
}

QVariant EllenorzesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
        return Szoveg(index.row());
    if (role == Qt::DecorationRole) {
        // Results carry an information icon, as they are neither errors nor warnings; this must be
        // asked first, since their rows lie beyond the checks.
        if (Jelzes(index.row()))
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
        const auto [t, e] = d_.ellenorzes().Sor(std::size_t(index.row()));
        if (!e) return {};
        return QApplication::style()->standardIcon(e->hiba() ? QStyle::SP_MessageBoxCritical
                                                             : QStyle::SP_MessageBoxWarning);
    }
    return {};
}

// --- search

Keresett Keres(const Forras& bank, const QString& needle, std::size_t limit,
               const Progress& progress) {
    Keresett k;
    const Kereso kereso(needle);
    // An empty needle or a limit of 0 finds nothing, and progress is not called.
    if (kereso.ures() || limit == 0) return k;
    // The texts are millions of separate allocations: the scan waits on memory, so every
    // core takes a slice of the bank.
    const std::size_t n = bank.kerdesek.size();
    // Small banks stay on the calling thread. hardware_concurrency may return 0 when the number is
    // unknown, hence the lower bound of 1.
    const std::size_t threads =
        n < 50000 ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    // Each thread writes to its own element and the vector is not resized, so no lock is needed.
    std::vector<Keresett> parts(threads);
    // The first part, scanned on this thread, reports for all; a stop reaches the helpers.
    std::atomic<bool> stop{false};
    auto scan = [&](std::size_t part) {
        auto& out = parts[part];
        // The slices meet without gap or overlap: 50,000 questions on 3 threads give 0–16665,
        // 16666–33332 and 33333–49999.
        const std::size_t from = n * part / threads, to = n * (part + 1) / threads;
        for (std::size_t q = from; q < to; ++q) {
            // Tested at the first question and then at every 4096th, which keeps the callback
            // cheap but bounds how long a stop takes. The numbers reported are those of the first
            // slice alone.
            if ((q - from) % 4096 == 0) {
                if (part == 0 && progress && !progress(q - from, to - from)) stop = true;
                if (stop.load(std::memory_order_relaxed)) return;
            }
            const auto& kerdes = bank.kerdesek[q];
            // -1 stands for the question's own text, which comes before its answers in the hits.
            if (kereso.Talal(kerdes.szoveg)) out.talalatok.push_back({q, -1});
            for (std::size_t a = 0; a < kerdes.valaszok.size(); ++a)
                if (kereso.Talal(kerdes.valaszok[a].szoveg)) out.talalatok.push_back({q, int(a)});
            if (out.talalatok.size() >= limit) {
                // A question is finished before the limit is tested, so a part may hold more than
                // `limit` hits: 9 found and 3 more in the next question make 12 for a limit of 10.
                // tobb also becomes true when questions were left unscanned, whether or not they
                // would match.
                out.tobb = q + 1 < to || out.talalatok.size() > limit;
                return;
            }
        }
    };
    {
        // Joined at the end of the block, also when the scan of part 0 throws.
        std::vector<std::jthread> helpers;
        // The helpers get a copy of the closure, but what it captured are references to the locals
        // above, so these must outlive the threads.
        for (std::size_t p = 1; p < threads; ++p) helpers.emplace_back(scan, p);
        scan(0);
    }
    // Thrown once the helpers have ended; the hits gathered so far are dropped.
    if (stop) throw Cancelled{};
    // Joining the parts in slice order gives the hits in bank order, the same as a scan on one
    // thread.
    for (auto& part : parts) {
        for (const auto& t : part.talalatok) {
            if (k.talalatok.size() == limit) {
                k.tobb = true;
                return k;
            }
            k.talalatok.push_back(t);
        }
        // A part that stopped early has at least `limit` hits, so k is full by now and later parts
        // cannot add to it.
        if (part.tobb) {
            k.tobb = true;
            return k;
        }
    }
    return k;
}

TalalatModel::TalalatModel(Dokumentum& d, QObject* parent) : QAbstractListModel(parent), d_(d) {
    // Hits are stored as indexes, which a structure change may make point at other questions. They
    // are replaced by an empty result marked elavult, but only if a search was made; a change of
    // text alone keeps them.
    connect(&d_, &Dokumentum::Szerkezet, this, [this] {
        if (!keresve_) return;
        Keresett k;
        k.elavult = true;
        Set(std::move(k));
    });
}

void TalalatModel::Set(Keresett k) {
    keresve_ = true;
    beginResetModel();
    k_ = std::move(k);
    endResetModel();
}

int TalalatModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(k_.talalatok.size());
}

Hely TalalatModel::HelyE(int row) const {
    if (row < 0 || std::size_t(row) >= k_.talalatok.size()) return {};
    const auto& t = k_.talalatok[std::size_t(row)];
    return {d_.bank().kerdesek[t.kerdes].tema, std::ptrdiff_t(t.kerdes), t.valasz};
}

QVariant TalalatModel::data(const QModelIndex& index, int role) const {
    // Whole-text roles are told apart here because the row itself gets only the first line, cut to
    // 120 characters.
    const bool egesz = role == Qt::ToolTipRole || role == Qt::AccessibleTextRole;
    if ((role != Qt::DisplayRole && !egesz) || !index.isValid() ||
        std::size_t(index.row()) >= k_.talalatok.size())
        return {};
    const auto& t = k_.talalatok[std::size_t(index.row())];
    if (t.kerdes >= d_.bank().kerdesek.size()) return {};
    const auto& q = d_.bank().kerdesek[t.kerdes];
    if (t.valasz >= int(q.valaszok.size())) return {};  // the answer was deleted since
    const auto& s = t.valasz < 0 ? q.szoveg : q.valaszok[std::size_t(t.valasz)].szoveg;
    const QString text = role == Qt::ToolTipRole          ? Buborek(s)
                         : role == Qt::AccessibleTextRole ? Megjelenit(s)
                                                          : EgySor(s, 120);
    return QStringLiteral("%1: %2").arg(HelyNev(d_, q.tema, d_.Pozicio(t.kerdes), t.valasz), text);
}

}  // namespace vemsa::editor
