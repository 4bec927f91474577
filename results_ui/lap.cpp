/*
 * Turns one recorded test into a result sheet in two forms: an HTML string, and pages painted on a
 * printer or PDF device. Both build on the same header, the same list of bars and the same wording
 * of the figures, so a change to those shows in both; the questions are laid out separately for
 * each form. Painting measures the blocks, then assigns them a page and a height, and draws last,
 * since the footer needs the total page count. Saving and print preview set up a device and hand
 * it to that one painting routine.
 */
#include "results_ui/lap.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QStringList>
#include <QTextDocument>
#include <map>

#include "bank/scoring.h"

namespace vemsa::eredmeny {

namespace {

// Escaping comes before the line breaks are inserted; the other way round the <br> itself would be
// escaped and show as text.
QString E(const std::string& s) {
    return QString::fromStdString(s).toHtmlEscaped().replace('\n', "<br>");
}

// Erdemjegy yields the label along with the colour; the label is dropped here because the sheet
// prints the grade stored in the record.
QColor Szin(std::int32_t p) {
    std::string label;
    const vemsa::Szin c = Erdemjegy(p, label);
    return QColor(c.r, c.g, c.b);
}

// Whole minutes, then the remaining seconds: 125 gives "2 perc 5 mp".
QString Perc(std::int64_t s) {
    return QString::number(s / 60) + " perc " + QString::number(s % 60) + " mp";
}

// A bar of the chart: a topic, or the whole test.
struct Oszlop {
    QString nev;
    std::int32_t jo, ossz, szazalek;
    QString jegy;
    bool ures() const { return ossz <= 0; }  // nothing drawn: an empty bar, no figures
};

// Topics keep the record's order and the whole test comes last, so the list holds at least one bar
// even when the record has no topics. Percentages and grades are taken as stored, not worked out
// again.
std::vector<Oszlop> Oszlopok(const results::Rekord& r) {
    std::vector<Oszlop> out;
    for (const auto& t : r.temak)
        out.push_back({QString::fromStdString(t.nev), t.jo, t.ossz, t.szazalek,
                       QString::fromStdString(t.jegy)});
    out.push_back({"Összesen", r.jo, r.ossz, r.szazalek, QString::fromStdString(r.jegy)});
    return out;
}

QString OszlopSzoveg(const Oszlop& o) {
    if (o.ures()) return QStringLiteral("0/0, ") + QString::fromUtf8(results::kNemVoltKerdes);
    return QString::number(o.jo) + "/" + QString::number(o.ossz) + " helyes, " +
           QString::number(o.szazalek) + "%, " + o.jegy;
}

// Shared by Pdf and Nyomtat, so a sheet starts with the same text area on A4 in both.
constexpr double kMargoMm = 15;

}  // namespace

// Text that does not parse is returned unchanged. Qt takes ISO text without a "Z" or an offset as
// local time already, so the conversion depends on that mark being present.
QString HelyiIdo(const std::string& utc) {
    QDateTime t = QDateTime::fromString(QString::fromStdString(utc), Qt::ISODate);
    if (!t.isValid()) return QString::fromStdString(utc);
    return t.toLocalTime().toString("yyyy.MM.dd. HH:mm");
}

QString EredmenySzoveg(const results::Rekord& r) {
    return "Az eredmény: " + QString::number(r.szazalek) + "%, " + QString::fromStdString(r.jegy);
}

Lap::Lap(results::Rekord r, bool kiprobalas) : r_(std::move(r)), kiprobalas_(kiprobalas) {}
Lap::~Lap() = default;

QString Lap::Fej() const {
    QString h = kiprobalas_ ? "<h2>Eredménylap – kipróbálás</h2><p><b>" +
                                  KiprobalasSzoveg().toHtmlEscaped() + "</b></p>"
                            : QString("<h2>Eredménylap</h2>");
    h += "<table cellspacing=0 cellpadding=1>";
    auto sor = [&h](const QString& k, const QString& v) {
        h += "<tr><td><b>" + k + "</b>&nbsp;&nbsp;</td><td>" + v + "</td></tr>";
    };
    // With a name on record the login follows in brackets; without one the login stands alone.
    QString jelolt = E(r_.nev.empty() ? r_.felhasznalo : r_.nev);
    if (!r_.nev.empty()) jelolt += " (" + E(r_.felhasznalo) + ")";
    sor("Jelölt:", jelolt);
    // The first 12 characters, as in "2026.12.16. ", are cut from the end time, leaving "11:05".
    // The number is tied to the format in HelyiIdo and must change with it.
    sor("Dátum:", HelyiIdo(r_.kezdet) + " – " + HelyiIdo(r_.veg).mid(12));
    sor("Bank:", E(r_.bank));
    sor("Szint:", E(r_.szint));
    sor("Időkorlát:", r_.idokorlatPerc > 0 ? QString::number(r_.idokorlatPerc) + " perc" : "nincs");
    QStringList megjegyzes;
    if (r_.lejart) megjegyzes << "lejárt az idő";
    // The clock ran on while the program stood still: the time used holds the pause.
    if (r_.szunetMp > 0) megjegyzes << "a program szünetelt " + QString::number(r_.szunetMp) + " s";
    // The notes share one pair of brackets: "10 perc 5 mp (lejárt az idő; a program szünetelt 30
    // s)". With no notes the brackets are left out too.
    sor("Eltelt idő:",
        Perc(r_.idoMp) + (megjegyzes.isEmpty() ? "" : " (" + megjegyzes.join("; ") + ")"));
    h += "</table><h3>" + E(EredmenySzoveg(r_).toStdString()) + "</h3>";
    return h;
}

// The index counts from 0 and is not checked, so it must be below the number of questions; the
// sheet shows it plus one.
QString Lap::KerdesHtml(std::size_t i) const {
    const auto& k = r_.kerdesek[i];
    QString tema;
    // Without a matching topic the name stays empty, and the heading leaves out both the name and
    // its dash.
    for (const auto& t : r_.temak)
        if (t.tema == k.tema) tema = QString::fromStdString(t.nev).toHtmlEscaped();
    QString h = "<p style='margin-top:6px'><b>" + QString::number(i + 1) + ". kérdés</b>" +
                (tema.isEmpty() ? QString() : " – " + tema) + " – " +
                (k.jo ? "<b>helyes</b>" : "<b>hibás</b>") + "<br>" + E(k.szoveg) + "</p>";
    const auto jelolt = results::Jelzok(k.jelolt, k.valaszok.size());
    const auto helyes = results::Jelzok(k.helyes, k.valaszok.size());
    h += "<table cellspacing=0 cellpadding=1 style='margin-left:12px'>";
    // Tick and correctness are shown independently: a wrong choice has [X] in upright text, a
    // missed correct answer has an empty box beside italics.
    for (std::size_t a = 0; a < k.valaszok.size(); ++a)
        h += "<tr><td style='font-family:monospace'>" + QString(jelolt[a] ? "[X]" : "[&nbsp;]") +
             "&nbsp;</td><td>" +
             (helyes[a] ? "<i>" + E(k.valaszok[a]) + " – helyes válasz</i>" : E(k.valaszok[a])) +
             "</td></tr>";
    if (k.valaszok.empty()) h += "<tr><td><i>(a kérdésnek nincs válasza)</i></td></tr>";
    h += "</table>";
    return h;
}

QString Lap::Html() const {
    QString h = "<html><body>" + Fej();
    h += "<table cellspacing=2 cellpadding=0 width='100%'>";
    for (const Oszlop& o : Oszlopok(r_)) {
        // Clamping makes the two cell widths add up to 100: a result of 75 gives a coloured cell
        // of 75% and a green one of 25%. At 0 or 100 one of them is left out, since its space
        // character would still take up width.
        const int p = o.ures() ? 0 : std::clamp(o.szazalek, 0, 100);
        h += "<tr><td width='30%'>" + o.nev.toHtmlEscaped() +
             "</td><td width='40%'>"
             "<table cellspacing=0 cellpadding=0 width='100%' height=12><tr>";
        if (p > 0)
            h += "<td width='" + QString::number(p) + "%' bgcolor='" + Szin(p).name() +
                 "'>&nbsp;</td>";
        if (p < 100 && !o.ures())
            h += "<td width='" + QString::number(100 - p) + "%' bgcolor='" +
                 QColor(kPenzZold.r, kPenzZold.g, kPenzZold.b).name() + "'>&nbsp;</td>";
        if (o.ures()) h += "<td>&nbsp;</td>";
        h += "</tr></table></td><td>&nbsp;" + OszlopSzoveg(o).toHtmlEscaped() + "</td></tr>";
    }
    h += "</table><h3>Kérdések</h3>";
    for (std::size_t i = 0; i < r_.kerdesek.size(); ++i) h += KerdesHtml(i);
    return h + "</body></html>";
}

// Returns 0 when the painter cannot start on the device, which Pdf reports as an error; otherwise
// the result is at least 1.
int Lap::Rajzol(QPagedPaintDevice& dev) const {
    QPainter p;
    if (!p.begin(&dev)) return 0;
    // Device units per millimetre: at 300 dpi about 11.8. Lengths below are in device units, with
    // the origin at the corner of the printable area.
    const double mm = dev.logicalDpiX() / 25.4;
    const QRectF page(0, 0, dev.width(), dev.height());
    const double lablec = 8 * mm;  // the footer's band
    const double hasznos = page.height() - lablec;

    QFont font("DejaVu Sans");
    font.setStyleHint(QFont::SansSerif);
    // No ligatures: the PDF's text layer would hold "ﬁ" for "fi", and a search for
    // "Petőfi" would not find it.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setPointSizeF(9.5);
    // Every block laid out once for the device; its height decides where it goes.
    auto doc = [&](const QString& html) {
        auto d = std::make_unique<QTextDocument>();
        // The layout must know the device before its height is read; otherwise point sizes would
        // be converted at screen resolution and not match the page.
        d->documentLayout()->setPaintDevice(&dev);
        d->setDefaultFont(font);
        d->setDocumentMargin(0);
        d->setHtml(html);
        d->setTextWidth(page.width());
        return d;
    };
    // A block carries one kind of content: a document, a bar or a question index of 0 or more. The
    // bar pointer refers into `oszlopok`, which must stay unchanged until painting ends.
    struct Blokk {
        std::unique_ptr<QTextDocument> doc;  // or a bar of the chart, or a question
        const Oszlop* oszlop = nullptr;
        double magas = 0;
        int oldal = 0;
        double y = 0;
        std::int64_t kerdes = -1;
    };
    // A question is laid out by the painter's own text measure: a rich-text document for each
    // of 999 questions costs seconds.
    QFont felkover = font;
    felkover.setBold(true);
    QFont dolt = font;
    dolt.setItalic(true);
    const QFontMetricsF fm(font, &dev), fb(felkover, &dev);
    const double w = page.width();
    // Measures when `pt` is null and paints otherwise. Both go through the same steps, so the
    // height used for placing is the height drawn. Coordinates start at the question's own top;
    // the caller moves the painter.
    auto kerdes = [&](std::size_t i, QPainter* pt) {
        const auto& k = r_.kerdesek[i];
        double h = fm.height() * 0.5;
        auto text = [&](const QFont& f, const QFontMetricsF& m, double x, double width,
                        const QString& s) {
            const QRectF r(x, h, width, 1e7);
            // An empty text still takes one line, so its row does not collapse onto the next.
            const double magas =
                std::max(m.height(), m.boundingRect(r, Qt::TextWordWrap, s).height());
            if (pt) {
                pt->setFont(f);
                pt->drawText(QRectF(x, h, width, magas), Qt::TextWordWrap, s);
            }
            return magas;
        };
        QString tema;
        for (const auto& t : r_.temak)
            if (t.tema == k.tema) tema = QString::fromStdString(t.nev);
        h +=
            text(felkover, fb, 0, w,
                 QString::number(i + 1) + ". kérdés" + (tema.isEmpty() ? QString() : " – " + tema) +
                     " – " + (k.jo ? "helyes" : "hibás"));
        h += text(font, fm, 0, w, QString::fromStdString(k.szoveg));
        const auto jelolt = results::Jelzok(k.jelolt, k.valaszok.size());
        const auto helyes = results::Jelzok(k.helyes, k.valaszok.size());
        const double bal = fm.horizontalAdvance("M") * 1.5, jel = fm.horizontalAdvance("[X]  ");
        for (std::size_t a = 0; a < k.valaszok.size(); ++a) {
            // The height of the tick is not added: the answer beside it must start at the same
            // `h`, and its height moves the row on.
            text(font, fm, bal, jel, jelolt[a] ? "[X]" : "[  ]");
            h +=
                text(helyes[a] ? dolt : font, fm, bal + jel, w - bal - jel,
                     QString::fromStdString(k.valaszok[a]) + (helyes[a] ? " – helyes válasz" : ""));
        }
        if (k.valaszok.empty()) h += text(dolt, fm, bal, w - bal, "(a kérdésnek nincs válasza)");
        return h;
    };
    const std::vector<Oszlop> oszlopok = Oszlopok(r_);
    std::vector<Blokk> blokkok;
    // The two extra blocks are the header and the "Kérdések" heading.
    blokkok.reserve(oszlopok.size() + r_.kerdesek.size() + 2);
    blokkok.push_back({doc(Fej()), nullptr, 0, 0, 0});
    const double sorMagas = 6 * mm;
    for (const Oszlop& o : oszlopok) blokkok.push_back({nullptr, &o, sorMagas, 0, 0});
    blokkok.push_back({doc("<h3>Kérdések</h3>"), nullptr, 0, 0, 0});
    for (std::size_t i = 0; i < r_.kerdesek.size(); ++i)
        blokkok.push_back({nullptr, nullptr, kerdes(i, nullptr), 0, 0, std::int64_t(i)});
    for (Blokk& b : blokkok)
        if (b.doc) b.magas = b.doc->size().height();
    // The header is block 0 and the bars follow from 1, so with four bars the heading is block 5.
    // Adding a block before it means adjusting this index.
    const std::size_t cimsor = oszlopok.size() + 1;  // "Kérdések"
    int oldal = 0;
    double y = 0;
    for (std::size_t i = 0; i < blokkok.size(); ++i) {
        Blokk& b = blokkok[i];
        // The heading stays with the first question.
        const double kell =
            b.magas + (i == cimsor && i + 1 < blokkok.size() ? blokkok[i + 1].magas : 0);
        // A block already at the top of a page is not moved on, as a new page would give it no
        // more room and leave a blank one behind.
        if (y > 0 && y + kell > hasznos) {
            ++oldal;
            y = 0;
        }
        b.oldal = oldal;
        b.y = y;
        // Only a block longer than a page runs on to the next.
        double h = b.magas;
        // With 1000 usable units, a block of 2500 starting at 0 takes two full pages and 500 units
        // of a third; the next block starts there at 500.
        while (y + h > hasznos) {
            h -= hasznos - y;
            ++oldal;
            y = 0;
        }
        y += h;
    }
    const int oldalak = oldal + 1;
    const QString kiCime = QString::fromStdString(r_.nev.empty() ? r_.felhasznalo : r_.nev);

    QFont kicsi = font;
    kicsi.setPointSizeF(8);
    int most = 0;
    auto lablecRajz = [&](int n) {
        p.setFont(kicsi);
        p.setPen(Qt::black);
        const QRectF r(0, page.height() - lablec * 0.7, page.width(), lablec * 0.7);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                   "Vemsa eredménylap – " + kiCime + ", " + HelyiIdo(r_.kezdet));
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(n + 1) + "/" + QString::number(oldalak) + ". oldal");
    };
    // Finishes the pages before `n`, putting the footer on before newPage because a page left
    // behind cannot be painted again. It moves forward only, so the blocks must be painted in page
    // order.
    auto lapoz = [&](int n) {
        while (n > most) {
            lablecRajz(most);
            dev.newPage();
            ++most;
        }
    };
    for (const Blokk& b : blokkok) {
        if (b.doc || b.kerdes >= 0) {
            int pg = b.oldal;
            double yy = b.y;
            // `off` is how much of the block is already painted. With 1000 usable units the second
            // slice shifts the painter up by 1000 and clips to 1000–2000, which lands at the top
            // of the next page. The page steps must match those of the placing loop above.
            for (double off = 0; off < b.magas; ++pg, yy = 0) {
                lapoz(pg);
                const double hely = hasznos - yy;
                p.save();
                p.translate(0, yy - off);
                const QRectF clip(0, off, page.width(), hely);
                if (b.doc) {
                    b.doc->drawContents(&p, clip);
                } else {
                    p.setClipRect(clip);
                    p.setPen(Qt::black);
                    // The whole question is drawn again for each slice, and the clip keeps the
                    // part belonging to this page.
                    kerdes(std::size_t(b.kerdes), &p);
                }
                p.restore();
                off += hely;
            }
            continue;
        }
        lapoz(b.oldal);
        // A bar: the name, the grade-coloured share, money green to 100, the figures.
        const Oszlop& o = *b.oszlop;
        const QRectF nev(0, b.y, w * 0.28, sorMagas),
            sav(w * 0.29, b.y + mm, w * 0.3, sorMagas - 2 * mm),
            adat(w * 0.61, b.y, w * 0.39, sorMagas);
        // Font and pen are set again for each bar because turning the page leaves the footer's
        // smaller font on the painter.
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(nev, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(o.nev, Qt::ElideRight, int(nev.width())));
        const int pc = std::clamp(o.szazalek, 0, 100);
        const QRectF jo(sav.left(), sav.top(), sav.width() * pc / 100, sav.height());
        if (!o.ures()) {
            p.fillRect(sav, QColor(kPenzZold.r, kPenzZold.g, kPenzZold.b));
            p.fillRect(jo, Szin(pc));
        }
        // The outline is drawn for an empty bar as well, so a topic without questions still shows
        // its frame.
        p.drawRect(sav);
        p.drawText(adat, Qt::AlignLeft | Qt::AlignVCenter, OszlopSzoveg(o));
    }
    // `lapoz` puts footers on the pages it leaves, so the last page gets its own here, before the
    // painter ends.
    lablecRajz(most);
    p.end();
    return oldalak;
}

// Page size, margins and resolution are set before Rajzol, which takes its measures from the
// device as it starts.
bool Lap::Pdf(const QString& path, QString& error) const {
    QPdfWriter w(path);
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageMargins(QMarginsF(kMargoMm, kMargoMm, kMargoMm, kMargoMm), QPageLayout::Millimeter);
    w.setResolution(300);
    w.setTitle("Vemsa eredménylap");
    w.setCreator("Vemsa");
    if (Rajzol(w) == 0) {
        error = path + ": a fájl nem írható";
        return false;
    }
    return true;
}

void Nyomtat(const Lap& lap, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(kMargoMm, kMargoMm, kMargoMm, kMargoMm),
                           QPageLayout::Millimeter);
    printer.setDocName("Vemsa eredménylap");
    QPrintPreviewDialog d(&printer, parent);
    d.setWindowTitle("Nyomtatás");
    // The preview asks for painting whenever it needs the pages, so a changed paper size or
    // orientation is laid out afresh. `lap` is held by reference, which holds because exec blocks
    // until the dialog closes.
    QObject::connect(&d, &QPrintPreviewDialog::paintRequested, &d,
                     [&lap](QPrinter* pr) { lap.Rajzol(*pr); });
    d.exec();
}

QString PdfMappa() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A folder the dialog cannot open sends it to the working folder, often "/".
    if (!docs.isEmpty() && QFileInfo(docs).isDir()) return docs;
    return QDir::homePath();
}

void MentPdf(const Lap& lap, QWidget* parent) {
    const QString dir = PdfMappa();
    // The start in local time makes the name, as in "eredmeny-2026-12-16-1105.pdf", without the
    // colon and spaces of the displayed form.
    const QString nev =
        "eredmeny-" +
        QDateTime::fromString(QString::fromStdString(lap.Rekord().kezdet), Qt::ISODate)
            .toLocalTime()
            .toString("yyyy-MM-dd-HHmm") +
        ".pdf";
    const QString path = QFileDialog::getSaveFileName(parent, "Mentés PDF-be", dir + "/" + nev,
                                                      "PDF-dokumentum (*.pdf)");
    // An empty path means the user cancelled, which ends quietly without a message.
    if (path.isEmpty()) return;
    QString error;
    if (!lap.Pdf(path, error)) QMessageBox::warning(parent, "Mentés PDF-be", error);
}

}  // namespace vemsa::eredmeny
