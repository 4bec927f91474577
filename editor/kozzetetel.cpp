/*
 * Starts the exam program on a temporary copy of the edited bank, and publishes the bank to a
 * folder where that program looks for it. Both actions first ask Mentheto and write through
 * editor::Ment. Publishing offers the places from KozzetetelHelyei, makes the folder, writes the
 * bank, opens up the permissions of a shared one, and then runs the bank search itself to tell
 * which file will be read. All program starts here go through Indit, which a test can redirect.
 */
#include "editor/kozzetetel.h"

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>

#include "bank/hely.h"
#include "editor/ablak.h"
#include "editor/fajl.h"

namespace vemsa::editor {

namespace {

// Built at first use and empty until Inditas sets it; an empty one makes Indit start a real
// process.
Indito& Aktiv() {
    static Indito i;
    return i;
}

QString Adat(const QString& dir) {
    return QDir(dir).filePath(QStringLiteral("vemsa/Vemsa.dat"));
}

// A folder may be written where it exists and is writable, or its nearest existing parent is.
bool Irhato(const QString& path) {
    // Climbs from the file's folder to the nearest one that exists, as mkpath would have to create
    // the rest below it.
    QFileInfo f(QFileInfo(path).absolutePath());
    while (!f.exists()) {
        const QString up = f.absolutePath();
        // The root is its own parent; without this test a root reported as missing would keep the
        // loop going for ever.
        if (up == f.absoluteFilePath()) return false;
        f = QFileInfo(up);
    }
    // An ordinary file standing where a folder is needed also ends the climb, and isDir turns it
    // down.
    return f.isDir() && f.isWritable();
}

}  // namespace

namespace kozzetetel_testing {
void Inditas(Indito i) {
    Aktiv() = std::move(i);
}
}  // namespace kozzetetel_testing

bool Indit(const QString& program, const QStringList& args) {
    if (Aktiv()) return Aktiv()(program, args);
    return QProcess::startDetached(program, args);
}

QString ProgramHelye(const QString& exeDir, QStringList* nezett) {
    const QString mellette = QDir(exeDir).filePath(QStringLiteral("vemsa"));
    if (nezett)
        *nezett << mellette << QStringLiteral("PATH") << QStringLiteral("/usr/lib/vemsa/vemsa");
    // A folder with search permission also counts as executable, hence the isFile test: a folder
    // called vemsa beside the editor must not be taken for the program.
    if (QFileInfo(mellette).isExecutable() && QFileInfo(mellette).isFile()) return mellette;
    if (const QString p = QStandardPaths::findExecutable(QStringLiteral("vemsa")); !p.isEmpty())
        return p;
    if (QFileInfo(QStringLiteral("/usr/lib/vemsa/vemsa")).isExecutable())
        return QStringLiteral("/usr/lib/vemsa/vemsa");
    return {};
}

KozzetetelHelyek KozzetetelHelyei() {
    // The same folders, in the same order, as the program's own search.
    KozzetetelHelyek h;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset or relative value is ignored in favour of the default under the home folder.
    if (!home.startsWith('/')) home = QDir::homePath() + QStringLiteral("/.local/share");
    h.sajat = Adat(home);
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    // Only the first absolute entry is used: "share:/opt/share:/usr/share" gives
    // /opt/share/vemsa/Vemsa.dat. With no absolute entry kozos stays empty, and Kozzetetel offers
    // the user's own place alone.
    for (const QString& d : dirs.split(':', Qt::SkipEmptyParts))
        if (d.startsWith('/')) {
            h.kozos = Adat(d);
            break;
        }
    return h;
}

void Szerkeszto::Kiprobalas() {
    if (!Mentheto()) return;
    QStringList nezett;
    const QString program = ProgramHelye(QApplication::applicationDirPath(), &nezett);
    if (program.isEmpty()) {
        p_.Hiba(this, QStringLiteral(
                          "A vizsgaprogram (vemsa) nem található. Itt kerestem:\n  %1\n\n"
                          "Telepítse a vemsa csomagot, vagy tegye a programot a szerkesztő mellé.")
                          .arg(nezett.join(QStringLiteral("\n  "))));
        return;
    }
    // The program runs on after this call: the copy stays until the system clears its temp folder.
    QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("vemsa-kiprobalas-XXXXXX")));
    if (!dir.isValid()) {
        p_.Hiba(this, QStringLiteral("Nem hozható létre ideiglenes mappa a kipróbáláshoz (%1): %2")
                          .arg(QDir::tempPath(), dir.errorString()));
        return;
    }
    // Done before anything is written, since the destructor of dir would otherwise remove the
    // folder on return, while the started program may still need the file.
    dir.setAutoRemove(false);
    const QString path = dir.filePath(QStringLiteral("Vemsa.dat"));
    const auto r = editor::Ment(doc_.bank(), path);
    if (!r.ok) {
        p_.Hiba(this, r.hiba);
        return;
    }
    // Marked as the editor's preview: the program records none of its tests as results.
    if (!Indit(program, {QStringLiteral("--kiprobalas"), path})) {
        p_.Hiba(this, QStringLiteral("A(z) %1 nem indítható el.").arg(program));
        return;
    }
    statusBar()->showMessage(
        QStringLiteral("Kipróbálás: a vizsgaprogram elindult a(z) %1 másolattal.").arg(path), 8000);
}

namespace {

// The folders a publish would make for `path`'s folder, the outermost first.
QStringList Hianyzo(const QString& path) {
    // For /opt/a/b/Vemsa.dat with only /opt there, the result is /opt/a, /opt/a/b. Prepending
    // turns the inside-out walk round.
    QStringList out;
    for (QFileInfo f(QFileInfo(path).absolutePath()); !f.exists();
         f = QFileInfo(f.absolutePath())) {
        if (f.absolutePath() == f.absoluteFilePath()) break;
        out.prepend(f.absoluteFilePath());
    }
    return out;
}

// A bank published for every user: the folders made for it and its own folder get 0755, the
// bank 0644, whatever the umask. Then every folder above it is looked at as another user
// would pass it. Empty when they can read it, else what stops them.
QString MindenkinekOlvashato(const QString& bank, const QStringList& ujMappak) {
    const QString mappa = QFileInfo(bank).absolutePath();
    // The chmod results are not looked at: a folder owned by someone else may refuse the change
    // and still be open enough. The stat calls below decide from the modes really in force.
    for (const QString& m : ujMappak + QStringList{mappa})
        ::chmod(QFile::encodeName(m).constData(), 0755);
    ::chmod(QFile::encodeName(bank).constData(), 0644);
    // Zeroed, so a bank that cannot be examined is reported with mode 0000 and not with random
    // bits.
    struct stat st {};
    if (::stat(QFile::encodeName(bank).constData(), &st) != 0 || (st.st_mode & S_IROTH) == 0)
        return QStringLiteral("a(z) %1 fájlt nem olvashatják (jogai: %2)")
            .arg(bank)
            .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    // Reading a file needs the search bit on every folder down to it, so one folder with mode 0750
    // anywhere above shuts other users out even when the bank is 0644. The folder's mode is
    // reported in octal.
    for (QFileInfo f(mappa);; f = QFileInfo(f.absolutePath())) {
        if (::stat(QFile::encodeName(f.absoluteFilePath()).constData(), &st) != 0 ||
            (st.st_mode & S_IXOTH) == 0)
            return QStringLiteral("a(z) %1 mappába nem léphetnek be (jogai: %2)")
                .arg(f.absoluteFilePath())
                .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
        // Tested after the check, so that the root folder is examined too before the walk ends.
        if (f.absolutePath() == f.absoluteFilePath()) break;
    }
    return {};
}

}  // namespace

void Szerkeszto::Kozzetetel() {
    if (!Mentheto()) return;
    const KozzetetelHelyek h = KozzetetelHelyei();
    // Asked before the dialog, so that the shared place becomes a button only where writing looks
    // possible; otherwise the text says why it is not offered.
    const bool kozos = !h.kozos.isEmpty() && Irhato(h.kozos);
    QString text = QStringLiteral(
                       "A kérdésbank oda kerül, ahonnan a vizsgaprogram olvassa:\n\n"
                       "Saját fiók: %1")
                       .arg(h.sajat);
    // The order of the buttons is what i means below: 0 is the user's own place, 1 the shared one
    // if offered, and the last is always cancel.
    QStringList gombok{QStringLiteral("Saját fióknak")};
    if (kozos) {
        text += QStringLiteral("\nMinden felhasználó: %1").arg(h.kozos);
        gombok << QStringLiteral("Minden felhasználónak");
    } else if (!h.kozos.isEmpty()) {
        text += QStringLiteral("\n(A minden felhasználónak szóló %1 helyre nincs írási joga.)")
                    .arg(h.kozos);
    }
    text += QStringLiteral(
        "\n\nA parancssorban megadott bank és a vemsa.conf bank= sora ezt felülírja.");
    gombok << QStringLiteral("Mégse");
    const int i = p_.Valasztas(this, text, gombok);
    // Without the shared place there are two buttons and 1 is cancel; with it there are three and
    // 2 is cancel. Past this line i == 1 can therefore only mean the shared place.
    if (i < 0 || i >= int(gombok.size()) - 1) return;
    const QString cel = i == 0 ? h.sajat : h.kozos;
    if (!Celhely(cel, true)) return;
    // Must be taken before mkpath: afterwards no folder is missing, and those made here could not
    // be told from those that were there and should keep their permissions.
    const QStringList ujMappak = Hianyzo(cel);
    if (!QDir().mkpath(QFileInfo(cel).absolutePath())) {
        p_.Hiba(
            this,
            QStringLiteral("A(z) %1 mappa nem hozható létre.").arg(QFileInfo(cel).absolutePath()));
        return;
    }
    if (!MasolatEloszor(cel)) return;
    const auto r = editor::Ment(doc_.bank(), cel);
    if (!r.ok) {
        p_.Hiba(this, r.hiba);
        return;
    }
    // Permissions are widened only for the shared place; a bank in the user's own folder keeps
    // what it was written with.
    if (i == 1) {
        if (const QString gond = MindenkinekOlvashato(cel, ujMappak); !gond.isEmpty()) {
            p_.Hiba(this, QStringLiteral("A kérdésbank a(z) %1 helyre került, de a többi "
                                         "felhasználó nem éri el: %2. Adjon rá olvasási "
                                         "jogot mindenkinek (a mappákra 755, a fájlra 644), vagy "
                                         "kérje a rendszergazda segítségét.")
                              .arg(cel, gond));
            statusBar()->showMessage(
                QStringLiteral("A közzététel nem teljes: a többi felhasználó nem olvashatja."),
                8000);
            // The bank is already in place here, but the success message is skipped because the
            // others cannot read it.
            return;
        }
    }
    // Say what the program will really read: a bank= line, or a per-user bank before a
    // shared one, wins over this one.
    const QString program = ProgramHelye(QApplication::applicationDirPath());
    // The search is given the folder of the program, not of the editor, with a closing slash; it
    // is empty when the program was not found.
    const QString exeDir = program.isEmpty() ? QString() : QFileInfo(program).absolutePath() + '/';
    const BankHely hely = KeresBank({}, exeDir.toStdString());
    const QString olvasott = QString::fromStdString(hely.utvonal);
    QString uzenet =
        QStringLiteral("Közzétéve: %1 (%2).")
            .arg(cel, i == 0 ? QStringLiteral("saját fiók") : QStringLiteral("minden felhasználó"));
    // Two warnings are possible, and this one comes first: with nothing found there is no other
    // bank to name. The second compares absolute paths, so a relative spelling of the same file
    // raises no warning.
    if (olvasott.isEmpty() && !hely.beallitva.empty())
        // The school's bank= names a bank that is not there: the program reads none at all.
        uzenet +=
            QStringLiteral(
                "\n\nFigyelem: a(z) %1 bank= sora a(z) %2 bankot nevezi meg, amely nem "
                "olvasható (%3), ezért a vizsgaprogram egyik bankot sem tölti be. Javítsa "
                "vagy törölje a bank= sort.")
                .arg(QString::fromStdString(hely.beallitva),
                     QString::fromStdString(hely.nezett.back()), QString::fromStdString(hely.hiba));
    else if (QFileInfo(olvasott).absoluteFilePath() != QFileInfo(cel).absoluteFilePath())
        uzenet += QStringLiteral(
                      "\n\nFigyelem: a vizsgaprogram mégis a(z) %1 bankot olvassa, mert azt előbb "
                      "találja (a vemsa.conf bank= sora vagy a saját fiók bankja). Törölje azt, "
                      "vagy javítsa a bank= sort.")
                      .arg(olvasott);
    p_.Tajekoztatas(this, uzenet);
    statusBar()->showMessage(QStringLiteral("Közzétéve: %1").arg(cel), 8000);
}

}  // namespace vemsa::editor
