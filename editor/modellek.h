#pragma once
// Item models over the document: the views ask for what they show, so a bank of a million
// questions costs no more to show than a small one.

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "bank/progress.h"
#include "editor/dokumentum.h"

namespace vemsa::editor {

// Each model's rowCount is the count the views were last told: a change to the bank is
// announced (beginResetModel) before it is made, and the new count given at its end.

// The topics, each with its question count; the name is edited in place.
class TemaModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit TemaModel(Dokumentum& d, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    Dokumentum& d_;
    int sorok_ = 0;  // the rows the views were last told of
};

// The questions of one topic, one line each.
class KerdesModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit KerdesModel(Dokumentum& d, QObject* parent = nullptr);
    void SetTema(int t);
    int tema() const { return tema_; }
    // Bank index of row r, or -1.
    std::ptrdiff_t Kerdes(int r) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    int Sorai() const;
    Dokumentum& d_;
    int tema_ = -1;
    int sorok_ = 0;  // the rows the views were last told of
};

// The answers of one question: a "Helyes" tick and the text.
class ValaszModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Oszlop { Helyes, Szoveg };
    explicit ValaszModel(Dokumentum& d, QObject* parent = nullptr);
    void SetKerdes(std::ptrdiff_t q);
    std::ptrdiff_t kerdes() const { return q_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

  private:
    void Valtozott(std::size_t q);
    bool Van(const QModelIndex& index) const;
    Dokumentum& d_;
    std::ptrdiff_t q_ = -1;
    int rows_ = 0;
};

// The checks, errors and warnings in bank order.
// What the recorded results say of one of the bank's questions (a flag of the statistics).
struct EredmenyJelzes {
    std::size_t kerdes = 0;  // bank index
    QString szoveg;
};

class EllenorzesModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit EllenorzesModel(Dokumentum& d, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Hely HelyE(int row) const;
    QString Szoveg(int row) const;
    // The results' flags, listed after the checks while a results source is open; null for none.
    void Eredmenyek(const std::vector<EredmenyJelzes>* jelzesek);

  private:
    void Valtozott();
    int Sorai() const;  // the rows there are now
    const EredmenyJelzes* Jelzes(int row) const;
    Dokumentum& d_;
    int sorok_ = 0;  // the rows the views were last told of
    const std::vector<EredmenyJelzes>* eredmenyek_ = nullptr;
};

struct Talalat {
    std::size_t kerdes = 0;
    int valasz = -1;  // -1: the question's text
};

struct Keresett {
    std::vector<Talalat> talalatok;
    bool tobb = false;     // stopped at the limit
    bool elavult = false;  // emptied by a change to the bank's shape since the search
};

// Every question and answer text of the bank that holds `needle`, ignoring case and accents.
// progress hears of the scan; a stop throws Cancelled.
Keresett Keres(const Forras& bank, const QString& needle, std::size_t limit,
               const Progress& progress = {});

// The hits of the last search; a change to the bank's shape empties it.
class TalalatModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit TalalatModel(Dokumentum& d, QObject* parent = nullptr);
    void Set(Keresett k);
    const Keresett& keresett() const { return k_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Hely HelyE(int row) const;

  private:
    Dokumentum& d_;
    Keresett k_;
    bool keresve_ = false;  // a search was made
};

// "Földrajz, 3. kérdés, 2. válasz": a place for a person.
QString HelyNev(const Dokumentum& d, int tema, int pos, int valasz);
// The first line of a text, shortened for a list.
QString EgySor(std::string_view s, int max = 200);
// A text for a tooltip: whole, lines and all, up to max characters, else its head and "…".
// Qt lays a tooltip out on one line per line of text, in time that grows faster than the line.
QString Buborek(std::string_view s, int max = 2000);

}  // namespace vemsa::editor
