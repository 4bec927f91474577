#include "tools/results_cmd.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>
#include <optional>

#include "bank/diagnostic.h"
#include "bank/loader.h"
#include "bank/safe_file.h"
#include "results/jelentes.h"
#include "results/results.h"
#include "results/sha256.h"
#include "results/szerver.h"
#include "tools/cli.h"
#include "tools/import_export.h"
#include "tools/results_szerver_cmd.h"

namespace vemsa::tool {

const char* const kResultsUsage =
    "  vemsa-bank results [FÁJL] [--per test|topic|question] [--format csv|xlsx] [-o KIMENET]\n"
    "                                       a kiértékelt tesztek eredményei táblázatként,\n"
    "                                       vagy CSV / XLSX fájlba; FÁJL nélkül a program\n"
    "                                       saját eredményfájlja; FÁJL helyén az iskola\n"
    "                                       eredményszerverének címe is állhat\n"
    "  vemsa-bank results repair FÁJL      egy sérült eredményfájlból új fájlba menti, ami\n"
    "                                       kiolvasható; a sérült fájl FÁJL.serult-IDŐ néven\n"
    "                                       megmarad\n"
    "  vemsa-bank results init CÍM         az eredményszerveren (PostgreSQL) létrehozza\n"
    "                                       az eredmények sémáját és a vemsa_jelolt,\n"
    "                                       vemsa_tanar szerepeket\n"
    "  vemsa-bank results report [FORRÁS] [--bank BANK.dat] [--since DÁTUM] [--topic TÉMAKÖR]\n"
    "                            [--bank-hash KEZDET] [--bank-path ÚTVONAL]\n"
    "                            [--xlsx KIMENET.xlsx] [--csv KIMENET.csv]\n"
    "                                       mit mondanak a válaszok: kérdésenként a könnyűség,\n"
    "                                       a diszkrimináció és a válaszok jelölése, "
    "témakörönként\n"
    "                                       és jelöltenként az átlag és a szórás; FORRÁS egy\n"
    "                                       eredményfájl vagy egy postgresql:// szerver;\n"
    "                                       bankonként külön jelentés, a --bank csak az adott\n"
    "                                       bank (és korábbi változatai) tesztjeit számolja\n";

namespace {

constexpr int kOk = 0, kBadInput = 1, kBadUsage = 2;

using Sor = std::vector<std::string>;

struct Tabla {
    Sor fejlec;
    std::vector<Sor> sorok;
    std::vector<bool> szam;   // columns written as numbers in a workbook
    std::vector<bool> lista;  // lists of answers' numbers ("1,3"), written "1, 3" in a CSV
    std::vector<bool> ido;    // UTC times, written as date cells in a workbook
    std::string lap;          // the sheet's XML when made without rows (the matrix)
};

// The columns are part of the tool's interface: scripts read them by name.
Tabla Keszit(const std::vector<results::Rekord>& rs, const std::string& per) {
    Tabla t;
    auto n = [](std::int64_t v) { return std::to_string(v); };
    if (per == "test") {
        // szünet_mp: of idő_mp, how long the program stood still (stopped, asleep); added last.
        t.fejlec = {"azonosító", "kezdés", "befejezés",   "felhasználó", "név",
                    "gép",       "bank",   "bank_sha256", "szint",       "időkorlát_perc",
                    "idő_mp",    "lejárt", "témakörök",   "jó",          "összes",
                    "százalék",  "jegy",   "szünet_mp",   "beiro",       "rogzitve",
                    "gep_cim",   "állapot"};
        t.szam = {false, false, false, false, false, false, false, false, false, true,  true,
                  true,  false, true,  true,  true,  false, true,  false, false, false, false};
        // The times as date cells in a workbook; rogzitve as the server wrote it, when a time.
        t.ido = {false, true,  true,  false, false, false, false, false, false, false,
                 false, false, false, false, false, false, false, false, false, true};
        for (const auto& r : rs) {
            std::string temak;
            for (const auto& x : r.temak) temak += (temak.empty() ? "" : ", ") + x.nev;
            t.sorok.push_back(
                {r.id,    r.kezdet,     r.veg,     r.felhasznalo,      r.nev,      r.gep,
                 r.bank,  r.bankSha256, r.szint,   n(r.idokorlatPerc), n(r.idoMp), n(r.lejart),
                 temak,   n(r.jo),      n(r.ossz), n(r.szazalek),      r.jegy,     n(r.szunetMp),
                 r.beiro, r.rogzitve,   r.gepCim,  r.allapot});
        }
    } else if (per == "topic") {
        t.fejlec = {"azonosító",       "kezdés",  "felhasználó", "név",    "bank",     "szint",
                    "témakör_sorszám", "témakör", "jó",          "összes", "százalék", "jegy"};
        t.szam = {false, false, false, false, false, false, true, false, true, true, true, false};
        t.ido = {false, true};
        for (const auto& r : rs)
            for (const auto& x : r.temak)
                t.sorok.push_back({r.id, r.kezdet, r.felhasznalo, r.nev, r.bank, r.szint,
                                   n(x.tema + 1), x.nev, n(x.jo), n(x.ossz),
                                   x.VoltKerdes() ? n(x.szazalek) : results::kNemVoltKerdes,
                                   x.VoltKerdes() ? x.jegy : std::string()});
    } else {
        t.fejlec = {"azonosító", "kezdés",  "felhasználó", "név",         "bank",
                    "sorszám",   "témakör", "hely",        "kérdés_hash", "kérdés",
                    "jelölt",    "helyes",  "jó"};
        t.szam = {false, false, false, false, false, true, false,
                  true,  false, false, false, false, true};
        t.lista = {false, false, false, false, false, false, false,
                   false, false, false, true,  true,  false};
        t.ido = {false, true};
        for (const auto& r : rs) {
            std::map<std::int32_t, std::string> nevek;
            for (const auto& x : r.temak) nevek[x.tema] = x.nev;
            for (std::size_t i = 0; i < r.kerdesek.size(); ++i) {
                const auto& k = r.kerdesek[i];
                t.sorok.push_back({r.id, r.kezdet, r.felhasznalo, r.nev, r.bank, n(i + 1),
                                   nevek[k.tema], n(k.hely), k.hash, k.szoveg, k.jelolt, k.helyes,
                                   n(k.jo)});
            }
        }
    }
    return t;
}

// Whether a cell is a plain number ("-0,25", "12"), which a spreadsheet may read as one.
bool Szam(const std::string& f) {
    std::size_t i = !f.empty() && f[0] == '-';
    const std::size_t digits = f.find_first_not_of("0123456789", i);
    if (digits == i) return false;
    if (digits == std::string::npos) return true;
    if (f[digits] != ',' && f[digits] != '.') return false;
    return digits + 1 < f.size() &&
           f.find_first_not_of("0123456789", digits + 1) == std::string::npos;
}

// A cell a spreadsheet would run as a formula (CSV injection) gets a leading apostrophe,
// which the spreadsheet shows as text; numbers of number columns stay numbers.
std::string Semleges(const std::string& f, bool szam) {
    if (f.empty() || (szam && Szam(f))) return f;
    switch (f[0]) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r':
            return "'" + f;
        default:
            return f;
    }
}

std::string Csv(const Tabla& t) {
    std::string out = "\xEF\xBB\xBF";  // spreadsheet programs take the file as UTF-8 by it
    auto sor = [&](const Sor& s, bool fejlec) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (i) out += ';';
            std::string f = s[i];
            if (!fejlec && i < t.lista.size() && t.lista[i]) {
                // "1,3" is a decimal number to a Hungarian spreadsheet; "1, 3" is not.
                std::string l;
                for (char c : f) l += c == ',' ? std::string(", ") : std::string(1, c);
                f = std::move(l);
            }
            f = Semleges(f, !fejlec && i < t.szam.size() && t.szam[i]);
            if (f.find_first_of(";\"\r\n") == std::string::npos) {
                out += f;
                continue;
            }
            out += '"';
            for (char c : f) {
                if (c == '"') out += '"';
                out += c;
            }
            out += '"';
        }
        out += "\r\n";
    };
    sor(t.fejlec, true);
    for (const auto& s : t.sorok) sor(s, false);
    return out;
}

std::string Xml(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // XML 1.0 has no place for other control characters.
                if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    out += "\xEF\xBF\xBD";
                else
                    out += char(c);
        }
    }
    return out;
}

std::string Oszlop(std::size_t i) {
    std::string s;
    for (++i; i > 0; i = (i - 1) / 26) s.insert(s.begin(), char('A' + (i - 1) % 26));
    return s;
}

// A UTC time ("2026-12-16T10:44:05Z") as a workbook's date: days since 1899-12-30 in local
// time, since a cell has no time zone and the teacher reads the clock of the school.
std::optional<std::string> Napszam(const std::string& utc) {
    std::tm tm{};
    const char* end = ::strptime(utc.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm);
    if (!end || *end) return std::nullopt;
    const std::time_t t = ::timegm(&tm);
    std::tm local{};
    if (!::localtime_r(&t, &local)) return std::nullopt;
    const std::time_t helyi = ::timegm(&local);  // the local clock's reading, as seconds
    const std::int64_t nap = std::int64_t(helyi) / 86400 + 25569;
    const std::int64_t mp = std::int64_t(helyi) % 86400;
    if (nap < 61 || mp < 0) return std::nullopt;  // before 1900-03-01 the serials are off
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.10f", double(nap) + double(mp) / 86400.0);
    return std::string(buf);
}

std::string Lap(const Tabla& t) {
    std::string sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // Time columns wide enough for the whole date, which a spreadsheet otherwise shows as ###.
    std::string cols;
    for (std::size_t i = 0; i < t.ido.size(); ++i)
        if (t.ido[i])
            cols += "<col min=\"" + std::to_string(i + 1) + "\" max=\"" + std::to_string(i + 1) +
                    "\" width=\"21\" customWidth=\"1\"/>";
    if (!cols.empty()) sheet += "<cols>" + cols + "</cols>";
    sheet += "<sheetData>";
    auto sor = [&](const Sor& s, std::size_t r, bool fejlec) {
        sheet += "<row r=\"" + std::to_string(r) + "\">";
        for (std::size_t i = 0; i < s.size(); ++i) {
            // An empty cell is left out: a sparse sheet (the matrix) stays small.
            if (!fejlec && s[i].empty()) continue;
            const std::string ref = Oszlop(i) + std::to_string(r);
            if (!fejlec && i < t.ido.size() && t.ido[i]) {
                if (const auto nap = Napszam(s[i])) {
                    sheet += "<c r=\"" + ref + "\" s=\"1\"><v>" + *nap + "</v></c>";
                    continue;
                }
            }
            if (!fejlec && t.szam[i] && !s[i].empty() &&
                s[i].find_first_not_of("0123456789.-") == std::string::npos)
                sheet += "<c r=\"" + ref + "\"><v>" + s[i] + "</v></c>";
            else
                sheet += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
                         Xml(s[i]) + "</t></is></c>";
        }
        sheet += "</row>";
    };
    sor(t.fejlec, 1, true);
    for (std::size_t r = 0; r < t.sorok.size(); ++r) sor(t.sorok[r], r + 2, false);
    sheet += "</sheetData></worksheet>";
    return sheet;
}

// A workbook of one sheet per table, named as given.
bool Xlsx(const std::vector<std::pair<std::string, const Tabla*>>& lapok, std::string& out,
          std::string& error) {
    std::string types, sheets, rels;
    std::vector<std::pair<std::string, std::string>> files;
    for (std::size_t i = 0; i < lapok.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        sheets += "<sheet name=\"" + Xml(lapok[i].first) + "\" sheetId=\"" + n + "\" r:id=\"rId" +
                  n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                "2006/relationships/worksheet\" Target=\"worksheets/sheet" +
                n + ".xml\"/>";
        const Tabla& t = *lapok[i].second;
        files.emplace_back("xl/worksheets/sheet" + n + ".xml", t.lap.empty() ? Lap(t) : t.lap);
    }
    files.insert(
        files.begin(),
        {
            {"[Content_Types].xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
             "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>" +
                 types + "</Types>"},
            {"_rels/.rels",
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<Relationships "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
             "2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
            {"xl/workbook.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<sheets>" +
                 sheets + "</sheets></workbook>"},
            {"xl/_rels/workbook.xml.rels",
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<Relationships "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                 rels +
                 "<Relationship Id=\"rIdStilus\" Type=\"http://schemas.openxmlformats.org/"
                 "officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
                 "</Relationships>"},
            // Style 1: a date with its time, as a Hungarian reader writes it.
            {"xl/styles.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
             "<numFmts count=\"1\"><numFmt numFmtId=\"164\" "
             "formatCode=\"yyyy\\.mm\\.dd\\.\\ hh:mm:ss\"/></numFmts>"
             "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
             "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
             "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
             "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
             "</borders>"
             "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
             "borderId=\"0\"/></cellStyleXfs>"
             "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
             "xfId=\"0\"/><xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
             "xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
             "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
             "</cellStyles></styleSheet>"},
        });
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* buf = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!buf) {
        error = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return false;
    }
    zip_source_keep(buf);
    zip_t* za = zip_open_from_source(buf, ZIP_TRUNCATE, &ze);
    bool ok = za != nullptr;
    for (const auto& [name, data] : files) {
        if (!ok) break;
        zip_source_t* s = zip_source_buffer(za, data.data(), data.size(), 0);
        ok = s && zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8) >= 0;
        if (s && !ok) zip_source_free(s);
    }
    if (!ok || zip_close(za) != 0) {
        error = za ? zip_strerror(za) : zip_error_strerror(&ze);
        if (za) zip_discard(za);
        zip_source_free(buf);
        zip_error_fini(&ze);
        return false;
    }
    zip_error_fini(&ze);
    if (zip_source_open(buf) == 0) {
        zip_source_seek(buf, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buf);
        zip_source_seek(buf, 0, SEEK_SET);
        out.resize(std::size_t(size));
        ok = zip_source_read(buf, out.data(), zip_uint64_t(size)) == size;
        zip_source_close(buf);
    } else {
        ok = false;
    }
    zip_source_free(buf);
    if (!ok) error = "a munkafüzet nem állítható össze";
    return ok;
}

// Characters as a terminal counts them, for the columns of the table.
std::size_t Szelesseg(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

std::string HelyiIdo(const std::string& utc) {
    std::tm tm{};
    if (!::strptime(utc.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm)) return utc;
    const std::time_t t = ::timegm(&tm);
    std::tm local{};
    ::localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y.%m.%d. %H:%M", &local);
    return buf;
}

// The terminal's table: fewer columns than the export, times in local time.
std::string Kiir(const std::vector<results::Rekord>& rs, const std::string& per) {
    Tabla t;
    if (per == "test") {
        t.fejlec = {"kezdés", "név", "bank", "szint", "témakörök", "jó/összes", "százalék", "jegy"};
        for (const auto& r : rs) {
            std::string temak;
            for (const auto& x : r.temak) temak += (temak.empty() ? "" : ", ") + x.nev;
            t.sorok.push_back({HelyiIdo(r.kezdet), r.nev.empty() ? r.felhasznalo : r.nev, r.bank,
                               r.szint, temak, std::to_string(r.jo) + "/" + std::to_string(r.ossz),
                               std::to_string(r.szazalek) + "%",
                               r.allapot.empty() ? r.jegy : r.jegy + " [" + r.allapot + "]"});
        }
    } else if (per == "topic") {
        t.fejlec = {"kezdés", "név", "témakör", "jó/összes", "százalék", "jegy"};
        for (const auto& r : rs)
            for (const auto& x : r.temak)
                t.sorok.push_back(
                    {HelyiIdo(r.kezdet), r.nev.empty() ? r.felhasznalo : r.nev, x.nev,
                     std::to_string(x.jo) + "/" + std::to_string(x.ossz),
                     x.VoltKerdes() ? std::to_string(x.szazalek) + "%" : results::kNemVoltKerdes,
                     x.VoltKerdes() ? x.jegy : std::string()});
    } else {
        t.fejlec = {"kezdés", "név", "sorszám", "hely", "jelölt", "helyes", "jó", "kérdés"};
        for (const auto& r : rs)
            for (std::size_t i = 0; i < r.kerdesek.size(); ++i) {
                const auto& k = r.kerdesek[i];
                std::string q = k.szoveg.substr(0, k.szoveg.find_first_of("\r\n"));
                t.sorok.push_back({HelyiIdo(r.kezdet), r.nev.empty() ? r.felhasznalo : r.nev,
                                   std::to_string(i + 1), std::to_string(k.hely), k.jelolt,
                                   k.helyes, k.jo ? "igen" : "nem", q});
            }
    }
    std::vector<std::size_t> w(t.fejlec.size());
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = Szelesseg(t.fejlec[i]);
    for (auto& s : t.sorok)
        for (std::size_t i = 0; i < w.size(); ++i) {
            s[i] = Printable(s[i]);
            w[i] = std::max(w[i], Szelesseg(s[i]));
        }
    std::string out;
    auto sor = [&](const Sor& s) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            out += s[i];
            if (i + 1 < s.size()) out += std::string(w[i] - Szelesseg(s[i]) + 2, ' ');
        }
        out += '\n';
    };
    sor(t.fejlec);
    for (const auto& s : t.sorok) sor(s);
    if (t.sorok.empty()) out += "(nincs rögzített eredmény)\n";
    return out;
}

int Hiba(const std::string& m, int status) {
    std::cerr << "vemsa-bank results: " << Printable(m) << "\n";
    return status;
}

bool Stdout(const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(1, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::cerr << "vemsa-bank: a kimenet nem írható: "
                      << WriteFailureReason(n < 0 ? errno : ENOSPC) << "\n";
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

int Init(const std::vector<std::string>& args) {
    if (args.size() != 2 || args[1].empty() || args[1][0] == '-')
        return Hiba("használat: vemsa-bank results init CÍM (például postgresql://szerver/vemsa)",
                    kBadUsage);
    const std::string& url = args[1];
    if (const std::string bad = results::CimHiba(url); !bad.empty()) return Hiba(bad, kBadUsage);
    std::string error;
    if (!results::SzerverInit(url, error)) return Hiba(error, kBadInput);
    std::cout << "Az eredményszerver kész: a vemsa séma és a vemsa_jelolt, vemsa_tanar szerepek "
                 "létrejöttek.\n"
                 "A tanulók bejelentkező szerepe a vemsa_jelolt, a tanároké a vemsa_tanar tagja "
                 "legyen, például:\n"
                 "  CREATE ROLE gepterem LOGIN PASSWORD '...' IN ROLE vemsa_jelolt;\n"
                 "  CREATE ROLE kovacs LOGIN PASSWORD '...' IN ROLE vemsa_tanar;\n";
    return kOk;
}

int Repair(const std::vector<std::string>& args) {
    if (args.size() != 2 || args[1].empty() || args[1][0] == '-')
        return Hiba("használat: vemsa-bank results repair FÁJL", kBadUsage);
    const std::string& file = args[1];
    const results::Javitas j = results::Tar::Javit(file);
    if (!j.ok) return Hiba(j.uzenet, kBadInput);
    std::cout << file << ": " << j.rekordok << " teszt eredménye helyreállítva";
    if (j.hianyos) std::cout << " (ebből " << j.hianyos << " hiányosan)";
    std::cout << ".\nA sérült fájl megmaradt: " << j.regi << "\n";
    const auto varakozo = results::SpoolRekordok(file + ".spool").size();
    if (varakozo)
        std::cout << varakozo
                  << " várakozó eredmény a program következő indításakor kerül az eredmények "
                     "közé.\n";
    return kOk;
}

// --- the report ---------------------------------------------------------------------

// A figure as a Hungarian reader writes it: decimal comma.
std::string Tized(double v, int jegy = 2) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", jegy, v);
    std::string s = buf;
    for (char& c : s)
        if (c == '.') c = ',';
    return s == "-0,00" || s == "-0,0" ? s.substr(1) : s;
}
std::string Tized(const std::optional<double>& v) {
    return v ? Tized(*v) : "–";
}
// The same for a workbook's number cell and a script: decimal point, nothing when none.
std::string Pont(const std::optional<double>& v) {
    if (!v) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", *v);
    return buf;
}

std::string EgySor(const std::string& s, std::size_t max = 70) {
    std::string out = Printable(s.substr(0, s.find_first_of("\r\n")));
    if (Szelesseg(out) <= max) return out;
    std::string cut;
    std::size_t n = 0;
    for (unsigned char c : out) {
        if ((c & 0xC0) != 0x80 && ++n > max - 1) break;
        cut += char(c);
    }
    return cut + "…";
}

// The bank a report is about, as the teacher reads it: its path and the start of its hash.
std::string BankNev(const std::string& utvonal, const std::string& sha, std::int64_t utvonalak) {
    std::string s = utvonal.empty() ? "(ismeretlen útvonal)" : Printable(utvonal);
    if (utvonalak > 1) s += " és " + std::to_string(utvonalak - 1) + " más helyen";
    return s + " (" + (sha.empty() ? "ismeretlen hash" : Printable(sha.substr(0, 12))) + ")";
}

std::string Szoveg(const results::Jelentes& j, const results::JelentesBeallitas& b,
                   const std::string& forras, const std::string& since, const std::string& bank) {
    std::string o;
    o += "Mit mondanak a válaszok — " + Printable(forras) + "\n";
    if (!bank.empty()) o += "Bank: " + bank + "\n";
    if (j.masBankbol > 0) o += std::to_string(j.masBankbol) + " teszt más bankból, kihagyva\n";
    o += std::to_string(j.tesztek) + " teszt";
    if (!since.empty()) o += ", " + since + " óta";
    const bool tema = !b.tema.empty();
    // With a topic every figure is of the topic's part of the tests: the headline, the groups
    // and the rest of the test r is computed with.
    if (tema) o += ", témakör: " + Printable(b.tema) + " (a számok a témakör kérdéseiből)";
    o += "; átlag " + Tized(j.atlag, 1) + "%, szórás " + Tized(j.szoras, 1) + " százalékpont\n";
    if (j.kr20) {
        const std::int32_t k = j.megbizhatosagHossz;
        o += "Megbízhatóság (KR-20, Cronbach-α): " + Tized(*j.kr20) + "; a mérés standard hibája " +
             Tized(*j.sem, 1) + " kérdés (" + Tized(100.0 * *j.sem / k, 1) + " százalékpont)";
        if (j.megbizhatosagTesztek < j.tesztek)
            o += "; " + results::Nevelo(std::size_t(k)) + std::to_string(k) + " kérdéses " +
                 std::to_string(j.megbizhatosagTesztek) + " teszt alapján";
        o += "\n";
    } else {
        o += "Megbízhatóság (KR-20): – (legalább két, azonos hosszú, eltérő pontszámú teszt "
             "kell hozzá)\n";
    }
    o += std::string("Felső és alsó csoport: ") + (tema ? "a témakörben " : "") +
         "a legjobb és a leggyengébb " + std::to_string(j.csoportMeret) + "-" +
         std::to_string(j.csoportMeret) + " teszt (27%)\n";
    if (j.nemEllenorizheto)
        o += "Kimaradt " + std::to_string(j.nemEllenorizheto) +
             " nem ellenőrizhető eredmény (a szerveren nincs regisztrálva a bankja vagy egy "
             "kérdése).\n";
    if (!j.ervenytelenek.empty()) {
        o += "Kimaradt " + std::to_string(j.ervenytelenek.size()) + " érvénytelenített eredmény:\n";
        for (const auto& x : j.ervenytelenek)
            o += "  " + x.kezdet + "  " + EgySor(x.nev, 30) + "  — " + EgySor(x.ok, 60) + " (" +
                 Printable(x.ki) + "; " + x.id + ")\n";
    }
    if (!j.bankkal)
        o += "Bank nélkül: a kérdések a szövegük lenyomata, témakörük és helyük szerint "
             "csoportosítva; a --bank megadásával az azóta megváltozott kérdések külön "
             "kerülnek.\n";
    o += "\nKönnyűség: a jó válaszok aránya. D: a felső csoport jó arányából az alsóé. r: a "
         "kérdés pont-biszeriális\nkorrelációja a " +
         std::string(tema ? "témakör többi kérdésével" : "teszt többi részével") +
         ". DH: diszkriminációs hatékonyság, r a kérdés könnyűsége mellett\nelérhető "
         "legnagyobb r arányában. Jelölések: felső / alsó / összes.\n";

    std::size_t jelzett = 0;
    for (const auto& k : j.kerdesek)
        if (k.jelzesek || k.megvaltozott) ++jelzett;
    if (jelzett) {
        o += "\nFigyelmet érdemel\n";
        for (const auto& k : j.kerdesek) {
            auto t = results::JelzesSzovegek(k);
            if (k.megvaltozott) t.insert(t.begin(), "A kérdés azóta megváltozott");
            for (const auto& x : t)
                o += "  " + std::to_string(k.hely) + ". kérdés: " + x + " — " +
                     EgySor(k.szoveg, 50) + "\n";
        }
    }

    bool valtozott = false;
    o += "\nKérdések\n";
    if (j.kerdesek.empty()) o += "  (nincs rögzített válasz)\n";
    for (const auto& k : j.kerdesek) {
        if (k.megvaltozott && !valtozott) {
            valtozott = true;
            o += "\nA kérdés azóta megváltozott (ezek az eredmények a kérdés korábbi alakjára "
                 "szólnak,\na bank mostani kérdésével nem keverednek)\n";
        }
        o += "\n" + std::to_string(k.hely) + ". " + EgySor(k.szoveg) + "\n";
        o += "   témakör: " + (k.tema.empty() ? "–" : Printable(k.tema)) + "; kihúzva " +
             std::to_string(k.kihuzva) + ", jó " + std::to_string(k.jo) + ", könnyűség " +
             Tized(k.konnyuseg) + ", D " + Tized(k.diszkrim) + " (felső " +
             std::to_string(k.felsoJo) + "/" + std::to_string(k.felsoN) + ", alsó " +
             std::to_string(k.alsoJo) + "/" + std::to_string(k.alsoN) + "), r " +
             Tized(k.pontBiszer) + ", DH " + Tized(k.hatekonysag) + "\n";
        if (k.megvaltozott) o += "   hash: " + k.hash.substr(0, 12) + "…\n";
        for (std::size_t a = 0; a < k.valaszok.size(); ++a) {
            const auto& v = k.valaszok[a];
            o += "   " + std::to_string(a + 1) + ". " + (v.helyes ? "[helyes] " : "") +
                 EgySor(v.szoveg, 50) + "   " + std::to_string(v.felso) + " / " +
                 std::to_string(v.also) + " / " + std::to_string(v.mind) + "\n";
        }
        for (const auto& x : results::JelzesSzovegek(k)) o += "   ! " + x + "\n";
    }

    auto csoportok = [&](const char* cim, const std::vector<results::CsoportStat>& cs) {
        o += std::string("\n") + cim + "\n";
        if (cs.empty()) o += "  (nincs)\n";
        std::size_t w = 0;
        for (const auto& c : cs) w = std::max(w, Szelesseg(Printable(c.nev)));
        for (const auto& c : cs)
            o += "  " + Printable(c.nev) + std::string(w - Szelesseg(Printable(c.nev)) + 2, ' ') +
                 std::to_string(c.tesztek) + " teszt, átlag " + Tized(c.atlag, 1) + "%, szórás " +
                 Tized(c.szoras, 1) + "\n";
    };
    csoportok("Témakörök", j.temak);
    csoportok("Jelöltek", j.jeloltek);
    return o;
}

// The report's tables, for CSV and the workbook: a row per question, then one per answer.
Tabla KerdesTabla(const results::Jelentes& j) {
    Tabla t;
    t.fejlec = {"kérdés_hash",
                "hely",
                "állapot",
                "témakör",
                "válasz",
                "helyes",
                "kihúzva",
                "jó",
                "könnyűség",
                "diszkrimináció",
                "pont_biszeriális",
                "felső_jelölés",
                "alsó_jelölés",
                "összes_jelölés",
                "jelzések",
                "szöveg",
                "diszkriminációs_hatékonyság"};
    // The efficiency came later: last, so that scripts reading by place keep working.
    t.szam = {false, true, false, false, true, true,  true,  true, true,
              true,  true, true,  true,  true, false, false, true};
    // A bank's report of its own: the tables of several are one below the other, told apart
    // by the columns added at the end (BankOszlopok).
    auto n = [](std::int64_t v) { return std::to_string(v); };
    for (const auto& k : j.kerdesek) {
        std::string jel;
        for (const auto& x : results::JelzesSzovegek(k)) jel += (jel.empty() ? "" : "; ") + x;
        const std::string allapot = k.megvaltozott ? results::kMegvaltozott
                                    : j.bankkal    ? "a bankban"
                                                   : "";
        t.sorok.push_back({k.hash, n(k.hely), allapot, k.tema, "", "", n(k.kihuzva), n(k.jo),
                           Pont(k.konnyuseg), Pont(k.diszkrim), Pont(k.pontBiszer), "", "", "", jel,
                           k.szoveg, Pont(k.hatekonysag)});
        for (std::size_t a = 0; a < k.valaszok.size(); ++a) {
            const auto& v = k.valaszok[a];
            t.sorok.push_back({k.hash, n(k.hely), allapot, k.tema, n(a + 1), n(v.helyes), "", "",
                               "", "", "", n(v.felso), n(v.also), n(v.mind), "", v.szoveg, ""});
        }
    }
    return t;
}

Tabla CsoportTabla(const std::vector<results::CsoportStat>& cs, bool jelolt) {
    Tabla t;
    t.fejlec = jelolt ? Sor{"felhasználó", "név", "tesztek", "átlag", "szórás"}
                      : Sor{"témakör", "tesztek", "átlag", "szórás"};
    t.szam = jelolt ? std::vector<bool>{false, false, true, true, true}
                    : std::vector<bool>{false, true, true, true};
    for (const auto& c : cs) {
        Sor s = {std::to_string(c.tesztek), Pont(c.atlag), Pont(c.szoras)};
        s.insert(s.begin(), c.nev);
        if (jelolt) s.insert(s.begin(), c.azon);
        t.sorok.push_back(std::move(s));
    }
    return t;
}

// The report's headline figures, a row per bank.
Tabla OsszTabla(const results::Jelentes& j) {
    Tabla t;
    t.fejlec = {
        "tesztek",          "átlag",        "szórás",       "megbízhatóság_kr20", "sem_kérdés",
        "sem_százalékpont", "kr20_tesztek", "kr20_kérdések"};
    t.szam.assign(t.fejlec.size(), true);
    const auto k = j.megbizhatosagHossz;
    t.sorok.push_back({std::to_string(j.tesztek), Pont(j.atlag), Pont(j.szoras), Pont(j.kr20),
                       Pont(j.sem), j.sem ? Pont(100.0 * *j.sem / k) : std::string(),
                       j.kr20 ? std::to_string(j.megbizhatosagTesztek) : std::string(),
                       j.kr20 ? std::to_string(k) : std::string()});
    return t;
}

// The candidate x question matrix: a row per test (by candidate, then start), a column per
// question as the report lists them, 1 right, 0 wrong, empty where it was not drawn. Written
// straight into the sheet: 10^5 tests of 500 questions would be 5 * 10^7 empty cells.
Tabla MatrixTabla(const results::Jelentes& j) {
    Tabla t;
    t.fejlec = {"felhasználó", "név", "kezdés"};
    t.szam = {false, false, false};
    t.ido = {false, false, true};
    std::vector<std::size_t> oszlop;
    for (std::size_t i = 0; i < j.kerdesek.size(); ++i) {
        const auto& k = j.kerdesek[i];
        if (k.elem >= 0) {
            if (oszlop.size() <= std::size_t(k.elem)) oszlop.resize(std::size_t(k.elem) + 1, 0);
            oszlop[std::size_t(k.elem)] = i + 3;
        }
        t.fejlec.push_back(std::to_string(k.hely) + ". kérdés" +
                           (k.megvaltozott ? " (azóta megváltozott)" : ""));
        t.szam.push_back(true);
    }
    std::string lap = Lap(t);
    const std::string veg = "</sheetData></worksheet>";
    lap.resize(lap.size() - veg.size());
    std::vector<std::pair<std::size_t, bool>> cellak;
    for (std::size_t r = 0; r < j.matrix.size(); ++r) {
        const auto& m = j.matrix[r];
        const std::string sor = std::to_string(r + 2);
        lap += "<row r=\"" + sor + "\">";
        if (!m.azon.empty())
            lap += "<c r=\"A" + sor + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
                   Xml(m.azon) + "</t></is></c>";
        if (!m.nev.empty())
            lap += "<c r=\"B" + sor + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
                   Xml(m.nev) + "</t></is></c>";
        if (const auto nap = Napszam(m.kezdet))
            lap += "<c r=\"C" + sor + "\" s=\"1\"><v>" + *nap + "</v></c>";
        cellak.clear();
        for (const auto& [e, jo] : m.valaszok)
            if (e >= 0 && std::size_t(e) < oszlop.size() && oszlop[std::size_t(e)])
                cellak.push_back({oszlop[std::size_t(e)], jo});
        // Cells in column order; a question drawn twice in a test shows its last answer.
        std::stable_sort(cellak.begin(), cellak.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t c = 0; c < cellak.size(); ++c) {
            if (c + 1 < cellak.size() && cellak[c + 1].first == cellak[c].first) continue;
            lap += "<c r=\"" + Oszlop(cellak[c].first) + sor + "\"><v>" +
                   (cellak[c].second ? "1" : "0") + "</v></c>";
        }
        lap += "</row>";
    }
    t.lap = lap + veg;
    return t;
}

// The bank's path and hash as the last two columns; the tables of several banks, joined.
void BankOszlopok(Tabla& t, const std::string& utvonal, const std::string& sha) {
    if (t.fejlec.empty() || t.fejlec.back() != "bank_sha256") {
        t.fejlec.insert(t.fejlec.end(), {"bank", "bank_sha256"});
        t.szam.insert(t.szam.end(), {false, false});
    }
    for (auto& s : t.sorok)
        if (s.size() + 2 == t.fejlec.size()) s.insert(s.end(), {utvonal, sha});
}
void Hozzafuz(Tabla& ide, Tabla t) {
    if (ide.fejlec.empty()) {
        ide = std::move(t);
        return;
    }
    for (auto& s : t.sorok) ide.sorok.push_back(std::move(s));
}

// A spreadsheet set to Hungarian reads "0,5" as a number in a ";" file.
Tabla VesszovelTabla(Tabla t) {
    for (auto& s : t.sorok)
        for (std::size_t i = 0; i < s.size(); ++i)
            if (t.szam[i])
                for (char& c : s[i])
                    if (c == '.') c = ',';
    return t;
}

// "2026-09-01" (a local day) as the UTC time its midnight is, or a full UTC time as given.
bool Datum(const std::string& s, std::string& utc) {
    std::tm tm{};
    const char* end = ::strptime(s.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm);
    if (end && !*end) {
        utc = s;
        return true;
    }
    tm = {};
    end = ::strptime(s.c_str(), "%Y-%m-%d", &tm);
    if (!end || *end || s.size() != 10) return false;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == std::time_t(-1)) return false;
    utc = results::UtcIdo(t);
    return true;
}

int Report(const std::vector<std::string>& args) {
    std::string forras, bankFajl, since, xlsx, csv;
    results::JelentesBeallitas b;
    const std::string kelt = "a --since értéke dátum, ÉÉÉÉ-HH-NN alakban (például 2026-09-01)";
    CommandLine line;
    line.Value("--bank", bankFajl, "a --bank után a bank fájlja jön");
    line.Value("--bank-hash", b.bankHash,
               "a --bank-hash után a bank SHA-256 lenyomatának eleje jön (például 3f9a2c41)");
    line.Value("--bank-path", b.bankUtvonal,
               "a --bank-path után a bank útvonala jön, ahogy az eredmények rögzítették");
    line.Value("--since", since, kelt);
    line.Value("--topic", b.tema, "a --topic után a témakör neve jön");
    line.Value("--xlsx", xlsx, "az --xlsx után a kimenet neve jön");
    line.Value("--csv", csv, "a --csv után a kimenet neve jön");
    line.Positional("FORRÁS", forras, "csak egy forrás adható meg");
    if (const auto problem = line.Parse(args)) return Hiba(*problem, kBadUsage);
    if (!since.empty() && !Datum(since, b.tol)) return Hiba(kelt, kBadUsage);
    b.matrix = !xlsx.empty();
    for (char& c : b.bankHash) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (b.bankHash.find_first_not_of("0123456789abcdef") != std::string::npos)
        return Hiba(
            "a --bank-hash értéke a bank SHA-256 lenyomatának eleje (hexadecimális "
            "számjegyek, például 3f9a2c41)",
            kBadUsage);
    Forras bank;
    if (!bankFajl.empty()) {
        const LoadResult r = BeolvasForrasDat(bank, bankFajl);
        if (!r.ok()) return Hiba(r.ToDiagnostic(bankFajl).Format(), kBadInput);
        b.bank = &bank;
        std::string error;
        b.bankSha256 = results::Sha256File(bankFajl, error);
        if (b.bankSha256.empty()) return Hiba(error, kBadInput);
    }
    if (forras.empty()) {
        const results::Hely h = results::KonfiguraltHely();
        forras = h.ki ? results::AlapHely().utvonal : !h.szerver.empty() ? h.szerver : h.utvonal;
    }
    const bool szerver = results::SzerverCim(forras);
    std::string error;
    auto keszit = [&](const results::JelentesBeallitas& x) {
        return szerver ? results::KeszitSzerverrol(forras, x, error)
                       : results::KeszitFajlbol(forras, x, error);
    };
    // With a bank, its tests; without, a report per bank, never two pooled.
    struct Resz {
        std::string utvonal, sha, nev;
        results::Jelentes j;
    };
    std::vector<Resz> reszek;
    if (b.bank) {
        auto j = keszit(b);
        if (!j) return Hiba(error, kBadInput);
        reszek.push_back({bankFajl, b.bankSha256, BankNev(bankFajl, b.bankSha256, 1), *j});
    } else {
        const auto bankok = szerver ? results::BankokSzerverrol(forras, b, error)
                                    : results::BankokFajlbol(forras, b, error);
        if (!bankok) return Hiba(error, kBadInput);
        if (bankok->empty()) {
            auto j = keszit(b);
            if (!j) return Hiba(error, kBadInput);
            reszek.push_back({{}, {}, {}, *j});
        }
        for (const auto& x : *bankok) {
            results::JelentesBeallitas egy = b;
            // One bank: the filters give it all, and the file is read without telling banks.
            if (bankok->size() > 1) egy.csakSha = x.sha256;
            auto j = keszit(egy);
            if (!j) return Hiba(error, kBadInput);
            reszek.push_back({x.utvonal, x.sha256, BankNev(x.utvonal, x.sha256, x.utvonalak), *j});
        }
    }
    // Of several reports, none leaves out the others' tests: they have reports of their own.
    if (reszek.size() > 1)
        for (Resz& r : reszek) r.j.masBankbol = 0;
    std::string szoveg;
    if (reszek.size() > 1)
        szoveg += "Az eredmények " + std::to_string(reszek.size()) +
                  " bankból valók: bankonként külön jelentés következik (egyet a --bank, a "
                  "--bank-hash vagy a --bank-path választ ki).\n\n";
    for (std::size_t i = 0; i < reszek.size(); ++i) {
        if (i) szoveg += "\n" + std::string(72, '=') + "\n\n";
        szoveg += Szoveg(reszek[i].j, b, forras, since, reszek[i].nev);
    }
    if (!Stdout(szoveg)) return kBadInput;
    Tabla kerdesek, temak, jeloltek, osszesites;
    for (const Resz& r : reszek) {
        Tabla k = KerdesTabla(r.j), t = CsoportTabla(r.j.temak, false),
              c = CsoportTabla(r.j.jeloltek, true), o = OsszTabla(r.j);
        for (Tabla* x : {&k, &t, &c, &o}) BankOszlopok(*x, r.utvonal, r.sha);
        Hozzafuz(kerdesek, std::move(k));
        Hozzafuz(temak, std::move(t));
        Hozzafuz(jeloltek, std::move(c));
        Hozzafuz(osszesites, std::move(o));
    }
    if (!csv.empty()) {
        const SaveResult saved = SafeWrite(csv, Csv(VesszovelTabla(kerdesek)), {forras});
        if (!saved.ok) return Hiba(saved.message, kBadInput);
        std::cerr << csv << ": a kérdések és válaszaik táblája kiírva.\n";
    }
    if (!xlsx.empty()) {
        std::string data;
        std::vector<std::pair<std::string, const Tabla*>> lapok = {{"Kérdések", &kerdesek},
                                                                   {"Témakörök", &temak},
                                                                   {"Jelöltek", &jeloltek},
                                                                   {"Összesítés", &osszesites}};
        // A matrix per bank: their questions differ.
        std::vector<Tabla> matrixok;
        for (const Resz& r : reszek) matrixok.push_back(MatrixTabla(r.j));
        for (std::size_t i = 0; i < matrixok.size(); ++i)
            lapok.push_back(
                {matrixok.size() > 1 ? "Mátrix " + std::to_string(i + 1) : "Mátrix", &matrixok[i]});
        if (!Xlsx(lapok, data, error)) return Hiba(error, kBadInput);
        const SaveResult saved = SafeWrite(xlsx, data, {forras});
        if (!saved.ok) return Hiba(saved.message, kBadInput);
        std::cerr << xlsx << ": a jelentés munkafüzete kiírva.\n";
    }
    return kOk;
}

}  // namespace

int Results(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "init") return Init(args);
    if (!args.empty() && args[0] == "repair") return Repair(args);
    if (!args.empty() && args[0] == "report") return Report({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "bank") return ResultsBank(args);
    if (!args.empty() && (args[0] == "void" || args[0] == "unvoid"))
        return ResultsVoid(args, args[0] == "void");
    std::string file, per = "test", format, output;
    const std::string perErtek = "a --per értéke test, topic vagy question lehet";
    const std::string formatErtek = "a --format értéke csv vagy xlsx lehet";
    CommandLine line;
    line.Value("--per", per, perErtek);
    line.Value("--format", format, formatErtek);
    line.Value("-o", output, "a -o után a kimenet neve jön");
    line.Positional("FÁJL", file, "csak egy eredményfájl adható meg");
    if (const auto problem = line.Parse(args)) return Hiba(*problem, kBadUsage);
    if (per != "test" && per != "topic" && per != "question") return Hiba(perErtek, kBadUsage);
    if (!format.empty() && format != "csv" && format != "xlsx") return Hiba(formatErtek, kBadUsage);
    if (format.empty() && !output.empty()) {
        const auto dot = output.rfind('.');
        const std::string ext = dot == std::string::npos ? "" : output.substr(dot + 1);
        if (ext == "csv" || ext == "xlsx")
            format = ext;
        else
            return Hiba(
                "a kimenet formátuma nem derül ki a nevéből: adja meg --format csv|xlsx alakban",
                kBadUsage);
    }
    if (format == "xlsx" && output.empty())
        return Hiba("az XLSX kimenethez fájlnév kell: -o KIMENET.xlsx", kBadUsage);
    if (file.empty()) {
        const results::Hely h = results::KonfiguraltHely();
        file = h.ki ? results::AlapHely().utvonal : !h.szerver.empty() ? h.szerver : h.utvonal;
    }
    std::vector<results::Rekord> rs;
    if (results::SzerverCim(file)) {
        std::string error;
        rs = results::SzerverMind(file, error);
        if (!error.empty()) return Hiba(error, kBadInput);
    } else {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0)
            return Hiba(file + ": nincs ilyen eredményfájl (még nem volt kiértékelt teszt?)",
                        kBadInput);
        if (!S_ISREG(st.st_mode)) return Hiba(file + ": nem közönséges fájl", kBadInput);
        // Only the user's own store takes in its spool and is brought forward; any other
        // file is read as it is.
        results::Tar tar(
            file, results::SajatTar(file) ? results::Nyitas::Sajat : results::Nyitas::Olvasas);
        if (!tar.Nyitva()) return Hiba(tar.Hiba(), kBadInput);
        rs = tar.Mind();
        if (!tar.Hiba().empty()) return Hiba(tar.Hiba(), kBadInput);
    }

    std::string data, error;
    if (format.empty()) {
        data = Kiir(rs, per);
    } else {
        const Tabla t = Keszit(rs, per);
        if (format == "csv")
            data = Csv(t);
        else if (!Xlsx({{"Eredmények", &t}}, data, error))
            return Hiba(error, kBadInput);
    }
    if (output.empty() || output == "-") return Stdout(data) ? kOk : kBadInput;
    const SaveResult saved = SafeWrite(output, data, {file});
    if (!saved.ok) return Hiba(saved.message, kBadInput);
    std::cout << output << ": " << rs.size() << " teszt eredménye kiírva.\n";
    return kOk;
}

}  // namespace vemsa::tool
