#pragma once
// The result sheet of one evaluated test: candidate, date, bank, level, time, the bars per
// topic, the result, and every question with its answers, the ticks and the correct ones.
// Painted page by page on a printer or a PDF, and as HTML for the screen.

#include <QString>
#include <memory>
#include <vector>

#include "results/results.h"

class QPagedPaintDevice;
class QTextDocument;
class QWidget;

namespace vemsa::eredmeny {

// "2026.12.16. 11:05" in local time, from a record's UTC time.
QString HelyiIdo(const std::string& utc);
// "Az eredmény: 75%, jó (4)": the result as the evaluation's title states it.
QString EredmenySzoveg(const results::Rekord& r);

// What the editor's preview says wherever a result would be shown: it is not one.
inline QString KiprobalasSzoveg() {
    return QStringLiteral(
        "Kipróbálás a kérdésszerkesztőből: ez a teszt nem kerül az eredmények közé.");
}

class Lap {
  public:
    // `kiprobalas`: a test of the editor's preview, marked so on the sheet.
    explicit Lap(results::Rekord r, bool kiprobalas = false);
    ~Lap();
    const results::Rekord& Rekord() const { return r_; }

    // Paints the sheet on A4 pages (or the device's page) and returns the number of pages.
    // A question starts on a new page when it would not fit on the rest of the current one.
    int Rajzol(QPagedPaintDevice& dev) const;
    // The sheet as one HTML document, for a read-only view.
    QString Html() const;
    // Writes the sheet as a PDF file; false with a Hungarian reason.
    bool Pdf(const QString& path, QString& error) const;

  private:
    QString Fej() const;
    QString KerdesHtml(std::size_t i) const;
    results::Rekord r_;
    bool kiprobalas_ = false;
};

// The dialogs: the print preview, from which the sheet is printed, and saving as PDF with a
// file dialog. Errors are shown to the user.
void Nyomtat(const Lap& lap, QWidget* parent);
void MentPdf(const Lap& lap, QWidget* parent);
// Where "Mentés PDF-be" proposes to save: the user's documents folder, else the home folder.
QString PdfMappa();

}  // namespace vemsa::eredmeny
