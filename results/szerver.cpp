/*
 * Keeps test results in a PostgreSQL database through libpq: it creates and upgrades the schema,
 * registers question banks, voids results, reads them back for reports, and sends a candidate's
 * record as JSON to the function vemsa.rogzit. The administrative and reading functions each open
 * a connection of their own, and an unfinished transaction ends when that connection closes. Reads
 * go through a cursor inside one transaction, so that the tables are seen together. Szerver
 * instead keeps one connection between records and falls back on a spool file; its start-up thread
 * shares that connection, so Var has to come before any other use of it.
 */
#include "results/szerver.h"

#include <libpq-fe.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unordered_map>

#include "bank/limits.h"
#include "bank/loader.h"
#include "results/sha256.h"

namespace vemsa::results {

// Owns one libpq connection. PQfinish takes null, so an object that never connected, or was reset
// to null after a failure, ends cleanly. Closing the connection also makes the server roll back a
// transaction still open, which the early error returns below rely on.
struct Kapcsolat {
    PGconn* c = nullptr;
    ~Kapcsolat() { PQfinish(c); }
};

namespace {

// libpq's message without its trailing newline, on one line.
std::string Uzenet(const char* m) {
    // A null message gives an empty text, since a std::string may not be built from null.
    std::string s = m ? m : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    // Line breaks inside the message become spaces only after the trailing ones are cut, so the
    // text ends without a stray space: "a\nb\n" gives "a b".
    for (char& c : s)
        if (c == '\n') c = ' ';
    return s;
}

// The server as the user knows it, never with a password (one in the string is refused).
std::string Nev(PGconn* c) {
    // The host and database names belong to the connection, so the text has to be built before
    // PQfinish. With no host known the name reads "localhost/DB".
    const char* host = PQhost(c);
    const char* db = PQdb(c);
    std::string h = host && *host ? host : "localhost";
    return h + "/" + (db ? db : "");
}

// Owns one PGresult and clears it at the end of its scope. Copying is forbidden because two owners
// would clear the same result twice. A null result, which libpq gives when it runs out of memory,
// counts as failed in Ok.
class Eredmeny {
  public:
    explicit Eredmeny(PGresult* r) : r_(r) {}
    ~Eredmeny() { PQclear(r_); }
    Eredmeny(const Eredmeny&) = delete;
    Eredmeny& operator=(const Eredmeny&) = delete;
    // A command without rows and a query with rows, even with none found, are both successes.
    // COMMIT in a transaction that has already failed also reports a finished command although the
    // server rolls back, so callers have to check every step before the COMMIT and not the COMMIT
    // alone.
    bool Ok() const {
        const auto s = PQresultStatus(r_);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
    int Sorok() const { return PQntuples(r_); }
    // Copies the value, so it may outlive the result. The length comes from libpq and not from a
    // search for the end of the text. SQL NULL comes out as an empty text here; Null tells the two
    // apart.
    std::string Szoveg(int row, int col) const {
        return {PQgetvalue(r_, row, col), std::size_t(PQgetlength(r_, row, col))};
    }
    // Borrows the bytes of the result: the view is dead once this object is destroyed, which for
    // cursor reads is at the next FETCH. Whatever is kept longer must be copied.
    std::string_view Nezet(int row, int col) const {
        return {PQgetvalue(r_, row, col), std::size_t(PQgetlength(r_, row, col))};
    }
    bool Null(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
    // Parses the decimal text libpq returns. NULL gives 0, and so would a boolean's "t", which is
    // why the queries cast booleans to integer before they are read with this method.
    std::int64_t Szam(int row, int col) const {
        return std::strtoll(PQgetvalue(r_, row, col), nullptr, 10);
    }
    std::string Hiba() const {
        // The server's own refusals (SQLSTATE VMnnn) are Hungarian and whole in themselves;
        // libpq's wrapping of them ("ERROR:", the function's context) is not for the user.
        const char* state = PQresultErrorField(r_, PG_DIAG_SQLSTATE);
        const char* primary = PQresultErrorField(r_, PG_DIAG_MESSAGE_PRIMARY);
        // A state such as VM002 yields the primary message alone. Any other state, 42P01 for
        // instance, yields libpq's whole message folded onto one line by Uzenet.
        if (state && primary && std::string_view(state).starts_with("VM")) return Uzenet(primary);
        return Uzenet(PQresultErrorMessage(r_));
    }
    PGresult* get() const { return r_; }

  private:
    PGresult* r_;
};

// Makes `k` usable: a connection in good state is kept as it is, anything else is closed and
// opened anew. On failure `k.c` is null and `error` is set; callers such as Szerver::BeveszMost
// read that null as "the server is away". A kept connection is judged by libpq's last known status
// only, so a server that has restarted since is noticed at the next query and not here.
bool Kapcsol(const std::string& url, Kapcsolat& k, std::string& error) {
    if (k.c && PQstatus(k.c) == CONNECTION_OK) return true;
    // A connection in bad state is released before its pointer is overwritten; null is allowed.
    // Clearing the pointer at once keeps the early return below from leaving a freed connection
    // for the destructor to finish again.
    PQfinish(k.c);
    k.c = nullptr;
    // Checks the address before anything is sent. The assignment also empties `error` when the
    // address is good, so a message from an earlier attempt does not survive a successful
    // connection.
    error = CimHiba(url);
    if (!error.empty()) return false;
    // Earlier keywords are defaults the connection string may override. A server that
    // does not answer would otherwise hold up the evaluation for minutes.
    const char* const keys[] = {"connect_timeout", "application_name", "dbname", "client_encoding",
                                nullptr};
    // The order matters, as a later keyword overrides an earlier one. The address may replace the
    // timeout of 4 seconds and the application name, but client_encoding comes after it, so texts
    // travel as UTF-8 whatever the address says. Json and the copying readers count on that.
    const char* const values[] = {"4", "vemsa", url.c_str(), "UTF8", nullptr};
    // The final 1 lets libpq expand the dbname value as a whole connection string. With 0 the
    // address would be taken literally as the name of a database.
    k.c = PQconnectdbParams(keys, values, 1);
    if (!k.c) {
        error = "az eredményszerverhez nem lehet kapcsolódni: elfogyott a memória";
        return false;
    }
    // libpq returns an object for a failed connection too, and it carries the reason. The message
    // is composed first because both Nev and PQerrorMessage read from the connection that is then
    // closed.
    if (PQstatus(k.c) != CONNECTION_OK) {
        error =
            "az eredményszerver (" + Nev(k.c) + ") nem érhető el: " + Uzenet(PQerrorMessage(k.c));
        PQfinish(k.c);
        k.c = nullptr;
        return false;
    }
    return true;
}

// JSON string: the texts are UTF-8 already; bytes that are not, and NUL, which the
// server's JSON cannot hold, become U+FFFD.
void Json(std::string& out, std::string_view s) {
    // Walks the bytes once and copies only well-formed UTF-8. A bad byte is replaced alone and the
    // walk goes on at the next one, so a damaged text still gives valid JSON and loses as little
    // as possible.
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            // The quote and the backslash are the two printable characters JSON requires to be
            // escaped; unescaped, a quote in a question's text would end the string early.
            if (c == '"' || c == '\\') {
                out += '\\';
                out += char(c);
            } else if (c == 0) {
                out += "\\ufffd";
            } else if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
            ++i;
            continue;
        }
        // The length of the sequence from its first byte: 0xC2 to 0xDF give 2, 0xE0 to 0xEF give
        // 3, 0xF0 to 0xF4 give 4. Stray continuation bytes (0x80 to 0xBF) and 0xC0 and 0xC1, which
        // could only start overlong forms, give 0.
        std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        // Bytes from 0xF5 up also pass the `c >= 0xE0` test above and would count as 3, so they
        // are set back to 0 here.
        if (c >= 0xF5) n = 0;
        // A sequence cut off by the end of the text fails here, before the loop could read past
        // it. The loop then asks that each following byte has the form 10xxxxxx.
        bool ok = n != 0 && i + n <= s.size();
        for (std::size_t j = 1; ok && j < n; ++j)
            ok = (static_cast<unsigned char>(s[i + j]) & 0xC0) == 0x80;
        // The second byte rules out what the general form lets through: after 0xE0 and 0xF0 the
        // overlong encodings, after 0xED the surrogates U+D800 to U+DFFF, after 0xF4 anything
        // above U+10FFFF. E0 80 80, for instance, is refused, and since the two 80 bytes then fail
        // on their own it comes out as three replacement characters.
        if (ok && n == 3) {
            const unsigned char d = static_cast<unsigned char>(s[i + 1]);
            ok = !(c == 0xE0 && d < 0xA0) && !(c == 0xED && d >= 0xA0);
        } else if (ok && n == 4) {
            const unsigned char d = static_cast<unsigned char>(s[i + 1]);
            ok = !(c == 0xF0 && d < 0x90) && !(c == 0xF4 && d >= 0x90);
        }
        if (!ok) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        out.append(s.data() + i, n);
        i += n;
    }
    out += '"';
}

// Puts the comma between fields: it is left out only when the text ends in an opening brace, that
// is, for the first field of an object. Finished values end in a quote, a digit or a closing
// bracket, so they cannot be mistaken for one. `out` must not be empty, and `key` is written
// unescaped, so it has to be a plain literal.
void Kulcs(std::string& out, const char* key) {
    if (out.back() != '{') out += ',';
    out += '"';
    out += key;
    out += "\":";
}
// For text values; the value goes through Json and is escaped, unlike the key.
void Mezo(std::string& out, const char* key, std::string_view v) {
    Kulcs(out, key);
    Json(out, v);
}
void Mezo(std::string& out, const char* key, std::int64_t v) {
    Kulcs(out, key);
    out += std::to_string(v);
}

// The writer handed to RekordMezok, which names the fields of a record one after the other; each
// call appends one field to the shared string. The keys must be the ones vemsa.rogzit reads out of
// its jsonb argument. The two further numbers passed to Szam and Ujabb have no use when writing.
struct JsonIro {
    std::string& s;
    void Szoveg(const char* key, const std::string& v) { Mezo(s, key, v); }
    void Szam(const char* key, std::int64_t v, std::int64_t, std::int64_t) { Mezo(s, key, v); }
    // Flags travel as the numbers 1 and 0 and not as true and false: the server reads them with
    // `::integer <> 0`, and its check of the record demands a JSON number.
    void Jelzo(const char* key, bool v) { Mezo(s, key, v ? 1 : 0); }
    // An array of plain strings, as in ["a","b"]; an empty vector gives []. The order is kept, and
    // the server stores the answers in that same order.
    void Szovegek(const char* key, const std::vector<std::string>& v) {
        Kulcs(s, key);
        s += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) s += ',';
            Json(s, v[i]);
        }
        s += ']';
    }
    // An array of objects. `f` writes the fields of one element through this same writer, and the
    // brace put down just before the call tells Kulcs to leave out the first comma. Two elements
    // give "key":[{...},{...}].
    template <class T, class F>
    void Lista(const char* key, const std::vector<T>& v, const F& f) {
        Kulcs(s, key);
        s += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            s += i ? ",{" : "{";
            f(v[i]);
            s += '}';
        }
        s += ']';
    }
    // Left out while 0: the server's function takes a missing key as 0.
    void Ujabb(const char* key, std::int64_t v, std::int64_t, std::int64_t) {
        // The server reads a missing pause as 0 with coalesce, and its check of the record asks
        // for that key only when it is present, so leaving a 0 out loses nothing.
        if (v != 0) Mezo(s, key, v);
    }
};

// The writer holds a reference to `s`, so the fields land directly in the text returned. The
// opening brace has to be there before RekordMezok runs, because Kulcs looks at the last
// character.
std::string Json(const Rekord& r) {
    std::string s = "{";
    JsonIro w{s};
    RekordMezok(w, r);
    s += '}';
    return s;
}

// A text[] in the server's output form: {a,"b c",""}.
std::vector<std::string> Tomb(std::string_view s) {
    // The reverse of TombBe, for one-dimensional arrays. Anything that does not begin with a
    // brace, such as the empty text of a NULL, gives no elements, and so does {}.
    std::vector<std::string> out;
    if (s.size() < 2 || s.front() != '{') return out;
    std::size_t i = 1;
    while (i < s.size() && s[i] != '}') {
        std::string v;
        // In a quoted element commas and braces are ordinary text, and a backslash makes the next
        // character literal: "a\"b" is read as a"b. The index is left just behind the closing
        // quote.
        if (s[i] == '"') {
            for (++i; i < s.size() && s[i] != '"'; ++i) {
                if (s[i] == '\\' && i + 1 < s.size()) ++i;
                v += s[i];
            }
            ++i;
        } else {
            // The server leaves quotes off only where the text holds nothing special, so an
            // unquoted element runs to the next comma or to the closing brace.
            for (; i < s.size() && s[i] != ',' && s[i] != '}'; ++i) v += s[i];
        }
        out.push_back(std::move(v));
        if (i < s.size() && s[i] == ',') ++i;
    }
    return out;
}

// The roles are the cluster's, shared by its databases: made once.
const char* const kSzerepek = R"SQL(
DO $$BEGIN
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'vemsa_jelolt') THEN
    CREATE ROLE vemsa_jelolt NOLOGIN;
  END IF;
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'vemsa_tanar') THEN
    CREATE ROLE vemsa_tanar NOLOGIN;
  END IF;
END$$;
)SQL";

// Step i brings the schema from version i to i + 1; a step never changes once released.
// Version 1 is the first schema (it may run again over itself, as its first release did).
const char* const kMigraciok[] = {
    R"SQL(
CREATE SCHEMA IF NOT EXISTS vemsa;
REVOKE ALL ON SCHEMA vemsa FROM PUBLIC;
CREATE TABLE IF NOT EXISTS vemsa.eredmeny(
  id text PRIMARY KEY, kezdet timestamptz NOT NULL, veg timestamptz NOT NULL,
  felhasznalo text NOT NULL, nev text NOT NULL, gep text NOT NULL,
  bank text NOT NULL, bank_sha256 text NOT NULL, szint text NOT NULL,
  idokorlat_perc integer NOT NULL, ido_mp bigint NOT NULL, lejart boolean NOT NULL,
  jo integer NOT NULL, ossz integer NOT NULL, szazalek integer NOT NULL, jegy text NOT NULL,
  beiro text NOT NULL DEFAULT session_user, rogzitve timestamptz NOT NULL DEFAULT now());
CREATE INDEX IF NOT EXISTS eredmeny_kezdet ON vemsa.eredmeny(kezdet, id);
CREATE INDEX IF NOT EXISTS eredmeny_felhasznalo ON vemsa.eredmeny(felhasznalo, kezdet);
CREATE TABLE IF NOT EXISTS vemsa.tema(
  eredmeny text NOT NULL REFERENCES vemsa.eredmeny ON DELETE CASCADE,
  sorszam integer NOT NULL, tema integer NOT NULL, nev text NOT NULL, jo integer NOT NULL,
  ossz integer NOT NULL, szazalek integer NOT NULL, jegy text NOT NULL,
  PRIMARY KEY(eredmeny, sorszam));
CREATE TABLE IF NOT EXISTS vemsa.kerdes(
  eredmeny text NOT NULL REFERENCES vemsa.eredmeny ON DELETE CASCADE,
  sorszam integer NOT NULL, tema integer NOT NULL, hely bigint NOT NULL, hash text NOT NULL,
  szoveg text NOT NULL, valaszok text[] NOT NULL, jelolt text NOT NULL, helyes text NOT NULL,
  jo boolean NOT NULL, PRIMARY KEY(eredmeny, sorszam));
CREATE TABLE IF NOT EXISTS vemsa.sema(verzio integer NOT NULL);
INSERT INTO vemsa.sema SELECT 1 WHERE NOT EXISTS (SELECT FROM vemsa.sema);
-- Candidates write only through this function: they get no right on the tables, so they
-- read nothing, and a result already there (a record sent again) stays as it was.
CREATE OR REPLACE FUNCTION vemsa.rogzit(r jsonb) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
DECLARE n bigint;
BEGIN
  INSERT INTO vemsa.eredmeny(id, kezdet, veg, felhasznalo, nev, gep, bank, bank_sha256, szint,
      idokorlat_perc, ido_mp, lejart, jo, ossz, szazalek, jegy)
    VALUES (r->>'id', (r->>'kezdet')::timestamptz, (r->>'veg')::timestamptz,
      r->>'felhasznalo', r->>'nev', r->>'gep', r->>'bank', r->>'bank_sha256', r->>'szint',
      (r->>'idokorlat_perc')::integer, (r->>'ido_mp')::bigint, (r->>'lejart')::integer <> 0,
      (r->>'jo')::integer, (r->>'ossz')::integer, (r->>'szazalek')::integer, r->>'jegy')
    ON CONFLICT (id) DO NOTHING;
  GET DIAGNOSTICS n = ROW_COUNT;
  IF n = 0 THEN RETURN false; END IF;
  INSERT INTO vemsa.tema
    SELECT r->>'id', t.i, (t.x->>'tema')::integer, t.x->>'nev', (t.x->>'jo')::integer,
      (t.x->>'ossz')::integer, (t.x->>'szazalek')::integer, t.x->>'jegy'
    FROM jsonb_array_elements(r->'temak') WITH ORDINALITY t(x, i);
  INSERT INTO vemsa.kerdes
    SELECT r->>'id', k.i, (k.x->>'tema')::integer, (k.x->>'hely')::bigint, k.x->>'hash',
      k.x->>'szoveg',
      ARRAY(SELECT a.v FROM jsonb_array_elements_text(k.x->'valaszok') WITH ORDINALITY a(v, j)
            ORDER BY a.j),
      k.x->>'jelolt', k.x->>'helyes', (k.x->>'jo')::integer <> 0
    FROM jsonb_array_elements(r->'kerdesek') WITH ORDINALITY k(x, i);
  RETURN true;
END
$f$;
REVOKE ALL ON FUNCTION vemsa.rogzit(jsonb) FROM PUBLIC;
)SQL",
    // A test's answers once more in one field (ValaszSor's form, made here from the questions),
    // so that a report reads one row per test, not one per question. NULL where a hash or a tick
    // list could hold a separator: those tests are read from the questions' rows.
    R"SQL(
ALTER TABLE vemsa.eredmeny ADD COLUMN valaszok text;
UPDATE vemsa.eredmeny e SET valaszok = k.sor
  FROM (SELECT eredmeny,
          string_agg(hash || '/' || tema || '/' || hely || '/' || jo::integer || '/' || jelolt
                     || ';', '' ORDER BY sorszam) AS sor,
          bool_and(strpos(hash, '/') = 0 AND strpos(hash, ';') = 0 AND jelolt ~ '^[0-9,]*$') AS ok
        FROM vemsa.kerdes GROUP BY eredmeny) k
  WHERE k.eredmeny = e.id AND k.ok;
UPDATE vemsa.eredmeny e SET valaszok = ''
  WHERE valaszok IS NULL AND NOT EXISTS (SELECT FROM vemsa.kerdes k WHERE k.eredmeny = e.id);
CREATE OR REPLACE FUNCTION vemsa.rogzit(r jsonb) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
DECLARE n bigint;
BEGIN
  INSERT INTO vemsa.eredmeny(id, kezdet, veg, felhasznalo, nev, gep, bank, bank_sha256, szint,
      idokorlat_perc, ido_mp, lejart, jo, ossz, szazalek, jegy, valaszok)
    VALUES (r->>'id', (r->>'kezdet')::timestamptz, (r->>'veg')::timestamptz,
      r->>'felhasznalo', r->>'nev', r->>'gep', r->>'bank', r->>'bank_sha256', r->>'szint',
      (r->>'idokorlat_perc')::integer, (r->>'ido_mp')::bigint, (r->>'lejart')::integer <> 0,
      (r->>'jo')::integer, (r->>'ossz')::integer, (r->>'szazalek')::integer, r->>'jegy',
      (SELECT CASE WHEN coalesce(bool_and(strpos(k.x->>'hash', '/') = 0
                                          AND strpos(k.x->>'hash', ';') = 0
                                          AND (k.x->>'jelolt') ~ '^[0-9,]*$'), true)
              THEN coalesce(string_agg((k.x->>'hash') || '/' || (k.x->>'tema')::integer || '/'
                     || (k.x->>'hely')::bigint || '/'
                     || CASE WHEN (k.x->>'jo')::integer <> 0 THEN '1' ELSE '0' END || '/'
                     || (k.x->>'jelolt') || ';', '' ORDER BY k.i), '') END
       FROM jsonb_array_elements(r->'kerdesek') WITH ORDINALITY k(x, i)))
    ON CONFLICT (id) DO NOTHING;
  GET DIAGNOSTICS n = ROW_COUNT;
  IF n = 0 THEN RETURN false; END IF;
  INSERT INTO vemsa.tema
    SELECT r->>'id', t.i, (t.x->>'tema')::integer, t.x->>'nev', (t.x->>'jo')::integer,
      (t.x->>'ossz')::integer, (t.x->>'szazalek')::integer, t.x->>'jegy'
    FROM jsonb_array_elements(r->'temak') WITH ORDINALITY t(x, i);
  INSERT INTO vemsa.kerdes
    SELECT r->>'id', k.i, (k.x->>'tema')::integer, (k.x->>'hely')::bigint, k.x->>'hash',
      k.x->>'szoveg',
      ARRAY(SELECT a.v FROM jsonb_array_elements_text(k.x->'valaszok') WITH ORDINALITY a(v, j)
            ORDER BY a.j),
      k.x->>'jelolt', k.x->>'helyes', (k.x->>'jo')::integer <> 0
    FROM jsonb_array_elements(r->'kerdesek') WITH ORDINALITY k(x, i);
  RETURN true;
END
$f$;
)SQL",
    // The row of answers repeated each question's 64-character hash: 375 MB of text for a
    // report over 10^5 tests of 50 questions. Each (hash, topic, place) is now kept once with a
    // small number, and the row holds "NUMBER/RIGHT/TICKED;" per question. NULL where a tick
    // list could hold a separator: those tests are read from the questions' rows.
    R"SQL(
-- Writers wait for the whole step: a test stored between numbering the questions and filling
-- the field would have questions without a number.
LOCK TABLE vemsa.eredmeny, vemsa.kerdes IN SHARE ROW EXCLUSIVE MODE;
CREATE TABLE vemsa.kerdeskod(
  kod integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, hash text NOT NULL,
  tema integer NOT NULL, hely bigint NOT NULL, UNIQUE(hash, tema, hely));
INSERT INTO vemsa.kerdeskod(hash, tema, hely)
  SELECT DISTINCT hash, tema, hely FROM vemsa.kerdes ORDER BY hash, tema, hely;
ALTER TABLE vemsa.eredmeny ADD COLUMN kodok text;
UPDATE vemsa.eredmeny e SET kodok = k.sor
  FROM (SELECT q.eredmeny,
          string_agg(c.kod || '/' || q.jo::integer || '/' || q.jelolt || ';', ''
                     ORDER BY q.sorszam) AS sor,
          bool_and(q.jelolt ~ '^[0-9,]*$' AND c.kod IS NOT NULL) AS ok
        FROM vemsa.kerdes q LEFT JOIN vemsa.kerdeskod c USING (hash, tema, hely)
        GROUP BY q.eredmeny) k
  WHERE k.eredmeny = e.id AND k.ok;
UPDATE vemsa.eredmeny e SET kodok = ''
  WHERE kodok IS NULL AND NOT EXISTS (SELECT FROM vemsa.kerdes k WHERE k.eredmeny = e.id);
ALTER TABLE vemsa.eredmeny DROP COLUMN valaszok;
CREATE OR REPLACE FUNCTION vemsa.rogzit(r jsonb) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
DECLARE n bigint;
BEGIN
  -- Taken in one order by every writer, so that two writers adding the same questions wait
  -- for each other rather than deadlock; a number a writer made meanwhile is used as it is.
  INSERT INTO vemsa.kerdeskod(hash, tema, hely)
    SELECT DISTINCT k.x->>'hash', (k.x->>'tema')::integer, (k.x->>'hely')::bigint
    FROM jsonb_array_elements(r->'kerdesek') k(x)
    WHERE NOT EXISTS (SELECT FROM vemsa.kerdeskod c WHERE c.hash = k.x->>'hash'
                        AND c.tema = (k.x->>'tema')::integer AND c.hely = (k.x->>'hely')::bigint)
    ORDER BY 1, 2, 3
    ON CONFLICT DO NOTHING;
  INSERT INTO vemsa.eredmeny(id, kezdet, veg, felhasznalo, nev, gep, bank, bank_sha256, szint,
      idokorlat_perc, ido_mp, lejart, jo, ossz, szazalek, jegy, kodok)
    VALUES (r->>'id', (r->>'kezdet')::timestamptz, (r->>'veg')::timestamptz,
      r->>'felhasznalo', r->>'nev', r->>'gep', r->>'bank', r->>'bank_sha256', r->>'szint',
      (r->>'idokorlat_perc')::integer, (r->>'ido_mp')::bigint, (r->>'lejart')::integer <> 0,
      (r->>'jo')::integer, (r->>'ossz')::integer, (r->>'szazalek')::integer, r->>'jegy',
      -- A number not seen (a stricter isolation level than the default) leaves it NULL too.
      (SELECT CASE WHEN coalesce(bool_and((k.x->>'jelolt') ~ '^[0-9,]*$'
                                          AND c.kod IS NOT NULL), true)
              THEN coalesce(string_agg(c.kod || '/'
                     || CASE WHEN (k.x->>'jo')::integer <> 0 THEN '1' ELSE '0' END || '/'
                     || (k.x->>'jelolt') || ';', '' ORDER BY k.i), '') END
       FROM jsonb_array_elements(r->'kerdesek') WITH ORDINALITY k(x, i)
       LEFT JOIN vemsa.kerdeskod c ON c.hash = k.x->>'hash'
         AND c.tema = (k.x->>'tema')::integer AND c.hely = (k.x->>'hely')::bigint))
    ON CONFLICT (id) DO NOTHING;
  GET DIAGNOSTICS n = ROW_COUNT;
  IF n = 0 THEN RETURN false; END IF;
  INSERT INTO vemsa.tema
    SELECT r->>'id', t.i, (t.x->>'tema')::integer, t.x->>'nev', (t.x->>'jo')::integer,
      (t.x->>'ossz')::integer, (t.x->>'szazalek')::integer, t.x->>'jegy'
    FROM jsonb_array_elements(r->'temak') WITH ORDINALITY t(x, i);
  INSERT INTO vemsa.kerdes
    SELECT r->>'id', k.i, (k.x->>'tema')::integer, (k.x->>'hely')::bigint, k.x->>'hash',
      k.x->>'szoveg',
      ARRAY(SELECT a.v FROM jsonb_array_elements_text(k.x->'valaszok') WITH ORDINALITY a(v, j)
            ORDER BY a.j),
      k.x->>'jelolt', k.x->>'helyes', (k.x->>'jo')::integer <> 0
    FROM jsonb_array_elements(r->'kerdesek') WITH ORDINALITY k(x, i);
  RETURN true;
END
$f$;
)SQL",
    // How long the program stood still within the time used (a stop, a machine asleep); a
    // program that does not send it sent none.
    R"SQL(
ALTER TABLE vemsa.eredmeny ADD COLUMN szunet_mp bigint NOT NULL DEFAULT 0;
CREATE OR REPLACE FUNCTION vemsa.rogzit(r jsonb) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
DECLARE n bigint;
BEGIN
  -- Taken in one order by every writer, so that two writers adding the same questions wait
  -- for each other rather than deadlock; a number a writer made meanwhile is used as it is.
  INSERT INTO vemsa.kerdeskod(hash, tema, hely)
    SELECT DISTINCT k.x->>'hash', (k.x->>'tema')::integer, (k.x->>'hely')::bigint
    FROM jsonb_array_elements(r->'kerdesek') k(x)
    WHERE NOT EXISTS (SELECT FROM vemsa.kerdeskod c WHERE c.hash = k.x->>'hash'
                        AND c.tema = (k.x->>'tema')::integer AND c.hely = (k.x->>'hely')::bigint)
    ORDER BY 1, 2, 3
    ON CONFLICT DO NOTHING;
  INSERT INTO vemsa.eredmeny(id, kezdet, veg, felhasznalo, nev, gep, bank, bank_sha256, szint,
      idokorlat_perc, ido_mp, lejart, jo, ossz, szazalek, jegy, kodok, szunet_mp)
    VALUES (r->>'id', (r->>'kezdet')::timestamptz, (r->>'veg')::timestamptz,
      r->>'felhasznalo', r->>'nev', r->>'gep', r->>'bank', r->>'bank_sha256', r->>'szint',
      (r->>'idokorlat_perc')::integer, (r->>'ido_mp')::bigint, (r->>'lejart')::integer <> 0,
      (r->>'jo')::integer, (r->>'ossz')::integer, (r->>'szazalek')::integer, r->>'jegy',
      -- A number not seen (a stricter isolation level than the default) leaves it NULL too.
      (SELECT CASE WHEN coalesce(bool_and((k.x->>'jelolt') ~ '^[0-9,]*$'
                                          AND c.kod IS NOT NULL), true)
              THEN coalesce(string_agg(c.kod || '/'
                     || CASE WHEN (k.x->>'jo')::integer <> 0 THEN '1' ELSE '0' END || '/'
                     || (k.x->>'jelolt') || ';', '' ORDER BY k.i), '') END
       FROM jsonb_array_elements(r->'kerdesek') WITH ORDINALITY k(x, i)
       LEFT JOIN vemsa.kerdeskod c ON c.hash = k.x->>'hash'
         AND c.tema = (k.x->>'tema')::integer AND c.hely = (k.x->>'hely')::bigint),
      coalesce((r->>'szunet_mp')::bigint, 0))
    ON CONFLICT (id) DO NOTHING;
  GET DIAGNOSTICS n = ROW_COUNT;
  IF n = 0 THEN RETURN false; END IF;
  INSERT INTO vemsa.tema
    SELECT r->>'id', t.i, (t.x->>'tema')::integer, t.x->>'nev', (t.x->>'jo')::integer,
      (t.x->>'ossz')::integer, (t.x->>'szazalek')::integer, t.x->>'jegy'
    FROM jsonb_array_elements(r->'temak') WITH ORDINALITY t(x, i);
  INSERT INTO vemsa.kerdes
    SELECT r->>'id', k.i, (k.x->>'tema')::integer, (k.x->>'hely')::bigint, k.x->>'hash',
      k.x->>'szoveg',
      ARRAY(SELECT a.v FROM jsonb_array_elements_text(k.x->'valaszok') WITH ORDINALITY a(v, j)
            ORDER BY a.j),
      k.x->>'jelolt', k.x->>'helyes', (k.x->>'jo')::integer <> 0
    FROM jsonb_array_elements(r->'kerdesek') WITH ORDINALITY k(x, i);
  RETURN true;
END
$f$;
)SQL",  // The server grades what it stores. A teacher registers a bank (its questions' hashes and
    // keys); a record is checked against itself and the limits, and where its bank and every
    // question are registered, each answer is marked from the registered key and the figures
    // are the server's own. The server stamps who wrote, when and from where; a teacher may void
    // a result with a reason, never delete it; a login writes at most so many an hour.
    R"SQL(
CREATE TABLE vemsa.bank(
  sha256 text PRIMARY KEY, nev text NOT NULL, kerdesdb integer NOT NULL,
  beiro text NOT NULL DEFAULT session_user, rogzitve timestamptz NOT NULL DEFAULT now());
CREATE TABLE vemsa.bankkerdes(
  bank text NOT NULL REFERENCES vemsa.bank ON DELETE CASCADE, hely bigint NOT NULL,
  tema integer NOT NULL, hash text NOT NULL, helyes text NOT NULL, PRIMARY KEY(bank, hely));
GRANT SELECT, INSERT, UPDATE, DELETE ON vemsa.bank, vemsa.bankkerdes TO vemsa_tanar;
-- Rows stored before this step were never checked: NULL, counted as before.
ALTER TABLE vemsa.eredmeny ADD COLUMN gep_cim inet, ADD COLUMN ellenorizheto boolean,
  ADD COLUMN ervenytelen_ok text, ADD COLUMN ervenytelenitette text,
  ADD COLUMN ervenytelenitve timestamptz;
CREATE INDEX eredmeny_beiro ON vemsa.eredmeny(beiro, rogzitve);
CREATE TABLE vemsa.ervenytelenites(
  eredmeny text NOT NULL REFERENCES vemsa.eredmeny, ervenytelen boolean NOT NULL,
  ok text NOT NULL, ki text NOT NULL DEFAULT session_user,
  mikor timestamptz NOT NULL DEFAULT now());
CREATE TABLE vemsa.beallitas(iras_per_ora integer NOT NULL);
INSERT INTO vemsa.beallitas VALUES (600);

-- The percentage as the program computes it: right/total rounded to a 64-bit significand,
-- times 100 rounded again, then to the nearest integer, halves to even.
CREATE FUNCTION vemsa.szazalek(jo bigint, ossz bigint) RETURNS integer
LANGUAGE plpgsql IMMUTABLE STRICT SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
  e integer := 63; m numeric; rem numeric; p numeric; s integer := 0; m2 numeric;
  k integer; ip numeric; fr numeric; half numeric;
  t numeric := ossz; r numeric := jo; two63 numeric := 9223372036854775808;
  two64 numeric := 18446744073709551616;
BEGIN
  IF ossz <= 0 OR jo <= 0 THEN RETURN 0; END IF;
  -- The two roundings can part from one exact rounding only where the share is a half to
  -- the digit: the error they make is below 10^-16, a share's distance from a half at least
  -- 1 / (2 * total).
  IF mod(200 * r, 2 * t) <> t THEN
    RETURN div(200 * r + t, 2 * t)::integer;
  END IF;
  WHILE div(r * 2::numeric ^ e, t) < two63 LOOP e := e + 1; END LOOP;
  m := div(r * 2::numeric ^ e, t);
  rem := mod(r * 2::numeric ^ e, t);
  IF 2 * rem > t OR (2 * rem = t AND mod(m, 2) = 1) THEN m := m + 1; END IF;
  IF m = two64 THEN m := div(m, 2); e := e - 1; END IF;
  p := m * 100;
  WHILE div(p, 2::numeric ^ s) >= two64 LOOP s := s + 1; END LOOP;
  m2 := div(p, 2::numeric ^ s);
  IF s > 0 THEN
    fr := mod(p, 2::numeric ^ s); half := 2::numeric ^ (s - 1);
    IF fr > half OR (fr = half AND mod(m2, 2) = 1) THEN m2 := m2 + 1; END IF;
    IF m2 = two64 THEN m2 := div(m2, 2); s := s + 1; END IF;
  END IF;
  k := e - s;
  IF k <= 0 THEN RETURN (m2 * 2::numeric ^ (-k))::integer; END IF;
  ip := div(m2, 2::numeric ^ k);
  fr := mod(m2, 2::numeric ^ k); half := 2::numeric ^ (k - 1);
  IF fr > half OR (fr = half AND mod(ip, 2) = 1) THEN ip := ip + 1; END IF;
  RETURN ip::integer;
END
$f$;
CREATE FUNCTION vemsa.jegy(p integer) RETURNS text
LANGUAGE sql IMMUTABLE STRICT AS $f$
  SELECT CASE WHEN p <= 40 THEN 'elégtelen (1)' WHEN p <= 55 THEN 'elégséges (2)'
              WHEN p <= 70 THEN 'közepes (3)' WHEN p <= 85 THEN 'jó (4)' ELSE 'jeles (5)' END
$f$;

-- A record's topics and totals from its questions' right flags: each topic's right/total,
-- percentage and grade, and the sums over them.
CREATE FUNCTION vemsa.osszesit(temak jsonb, kerdesek jsonb) RETURNS jsonb
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp AS $f$
  WITH t AS (
    SELECT t.i, t.x || jsonb_build_object('jo', s.jo, 'ossz', s.ossz,
             'szazalek', vemsa.szazalek(s.jo, s.ossz),
             'jegy', vemsa.jegy(vemsa.szazalek(s.jo, s.ossz))) AS x, s.jo, s.ossz
    FROM jsonb_array_elements(temak) WITH ORDINALITY t(x, i)
    CROSS JOIN LATERAL (
      SELECT count(*) FILTER (WHERE (q->>'jo')::integer <> 0) AS jo, count(*) AS ossz
      FROM jsonb_array_elements(kerdesek) q
      WHERE (q->>'tema')::bigint = (t.x->>'tema')::bigint) s)
  SELECT jsonb_build_object('temak', coalesce(jsonb_agg(x ORDER BY i), '[]'),
           'jo', coalesce(sum(jo), 0), 'ossz', coalesce(sum(ossz), 0),
           'szazalek', vemsa.szazalek(coalesce(sum(jo), 0)::bigint, coalesce(sum(ossz), 0)::bigint),
           'jegy', vemsa.jegy(vemsa.szazalek(coalesce(sum(jo), 0)::bigint,
                                             coalesce(sum(ossz), 0)::bigint)))
  FROM t
$f$;

-- What is impossible in a record in itself, in Hungarian; NULL when nothing is. The limits are
-- those of what a candidate's window shows (bank/limits.h) and of one test's questions.
CREATE FUNCTION vemsa.rekord_hiba(r jsonb) RETURNS text
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
  f_k text; f_x jsonb; f_i bigint; f_o jsonb; f_y jsonb; f_temak text[];
  egesz constant text := '^[0-9]{1,9}$';
BEGIN
  IF jsonb_typeof(r) IS DISTINCT FROM 'object' THEN RETURN 'a rekord nem JSON-objektum'; END IF;
  FOREACH f_k IN ARRAY ARRAY['id', 'kezdet', 'veg', 'felhasznalo', 'nev', 'gep', 'bank',
                           'bank_sha256', 'szint', 'jegy'] LOOP
    IF jsonb_typeof(r->f_k) IS DISTINCT FROM 'string' THEN
      RETURN 'a rekord „' || f_k || '” mezője hiányzik vagy nem szöveg';
    END IF;
    IF char_length(r->>f_k) > (CASE f_k WHEN 'bank' THEN 4096 WHEN 'id' THEN 64
                                    WHEN 'bank_sha256' THEN 64 ELSE 200 END) THEN
      RETURN 'a rekord „' || f_k || '” mezője hosszabb a megengedettnél';
    END IF;
  END LOOP;
  IF r->>'id' = '' THEN RETURN 'a rekord azonosítója üres'; END IF;
  FOREACH f_k IN ARRAY ARRAY['idokorlat_perc', 'ido_mp', 'lejart', 'jo', 'ossz', 'szazalek',
                           'szunet_mp'] LOOP
    IF (f_k <> 'szunet_mp' OR r ? f_k) AND (jsonb_typeof(r->f_k) IS DISTINCT FROM 'number'
        OR (r->>f_k) !~ (CASE WHEN f_k IN ('ido_mp', 'szunet_mp') THEN '^[0-9]{1,15}$' ELSE egesz END))
    THEN
      RETURN 'a rekord „' || f_k || '” mezője nem nemnegatív egész szám vagy túl nagy';
    END IF;
  END LOOP;
  FOREACH f_k IN ARRAY ARRAY['kezdet', 'veg'] LOOP
    IF (r->>f_k) !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$' THEN
      RETURN 'a rekord „' || f_k || '” ideje hibás';
    END IF;
    BEGIN
      PERFORM (r->>f_k)::timestamptz;
    EXCEPTION WHEN others THEN
      RETURN 'a rekord „' || f_k || '” ideje hibás';
    END;
  END LOOP;
  IF jsonb_typeof(r->'temak') IS DISTINCT FROM 'array'
     OR jsonb_typeof(r->'kerdesek') IS DISTINCT FROM 'array' THEN
    RETURN 'a rekord témakörei vagy kérdései hiányoznak';
  END IF;
  IF jsonb_array_length(r->'kerdesek') > 1000 OR jsonb_array_length(r->'temak') > 1000 THEN
    RETURN 'a rekord ' || jsonb_array_length(r->'kerdesek') || ' kérdést és '
      || jsonb_array_length(r->'temak') || ' témakört tartalmaz; egy teszt legfeljebb 1000-et';
  END IF;
  FOR f_x, f_i IN SELECT * FROM jsonb_array_elements(r->'temak') WITH ORDINALITY LOOP
    IF jsonb_typeof(f_x) IS DISTINCT FROM 'object'
       OR jsonb_typeof(f_x->'nev') IS DISTINCT FROM 'string'
       OR jsonb_typeof(f_x->'jegy') IS DISTINCT FROM 'string'
       OR EXISTS (SELECT FROM unnest(ARRAY['tema', 'jo', 'ossz', 'szazalek']) f
                  WHERE jsonb_typeof(f_x->f) IS DISTINCT FROM 'number' OR (f_x->>f) !~ egesz) THEN
      RETURN 'a rekord ' || f_i || '. témaköre hibás';
    END IF;
    IF char_length(f_x->>'nev') > 200 OR char_length(f_x->>'jegy') > 200 THEN
      RETURN 'a rekord ' || f_i || '. témakörének neve hosszabb a megengedett 200 karakternél';
    END IF;
  END LOOP;
  IF (SELECT count(DISTINCT t->>'tema') <> count(*) FROM jsonb_array_elements(r->'temak') t)
  THEN
    RETURN 'a rekord egy témakört többször tartalmaz';
  END IF;
  -- One query for every question: a loop of queries per question halved the writes' rate.
  f_temak := ARRAY(SELECT t->>'tema' FROM jsonb_array_elements(r->'temak') t);
  SELECT q.h INTO f_k FROM (
    SELECT k.i, CASE
      WHEN jsonb_typeof(k.x) IS DISTINCT FROM 'object'
        OR jsonb_typeof(k.x->'tema') IS DISTINCT FROM 'number'
        OR jsonb_typeof(k.x->'hely') IS DISTINCT FROM 'number'
        OR jsonb_typeof(k.x->'jo') IS DISTINCT FROM 'number'
        OR (k.x->>'tema') !~ egesz OR (k.x->>'hely') !~ '^[1-9][0-9]{0,14}$'
        OR (k.x->>'jo') NOT IN ('0', '1')
        OR jsonb_typeof(k.x->'hash') IS DISTINCT FROM 'string'
        OR jsonb_typeof(k.x->'szoveg') IS DISTINCT FROM 'string'
        OR jsonb_typeof(k.x->'jelolt') IS DISTINCT FROM 'string'
        OR jsonb_typeof(k.x->'helyes') IS DISTINCT FROM 'string'
        OR jsonb_typeof(k.x->'valaszok') IS DISTINCT FROM 'array'
        OR (k.x->>'jelolt') !~ '^([0-9]{1,2}(,[0-9]{1,2})*)?$'
        OR (k.x->>'helyes') !~ '^([0-9]{1,2}(,[0-9]{1,2})*)?$'
        OR char_length(k.x->>'hash') > 64
        THEN 'a rekord ' || k.i || '. kérdése hibás'
      WHEN EXISTS (SELECT FROM jsonb_array_elements(k.x->'valaszok') v
                   WHERE jsonb_typeof(v) IS DISTINCT FROM 'string')
        THEN 'a rekord ' || k.i || '. kérdése hibás'
      WHEN char_length(k.x->>'szoveg') > 4000
        THEN 'a rekord ' || k.i || '. kérdésének szövege ' || char_length(k.x->>'szoveg')
          || ' karakter; legfeljebb 4000 lehet'
      WHEN jsonb_array_length(k.x->'valaszok') > 26
        THEN 'a rekord ' || k.i || '. kérdésének ' || jsonb_array_length(k.x->'valaszok')
          || ' válasza van; legfeljebb 26 lehet'
      WHEN EXISTS (SELECT FROM jsonb_array_elements_text(k.x->'valaszok') v
                   WHERE char_length(v) > 1000)
        THEN 'a rekord ' || k.i
          || '. kérdésének egy válasza hosszabb a megengedett 1000 karakternél'
      WHEN ((k.x->>'jelolt') = (k.x->>'helyes')) <> ((k.x->>'jo') = '1')
        THEN 'a rekord ' || k.i || '. kérdése ' || CASE WHEN (k.x->>'jo') = '1' THEN 'jónak'
          ELSE 'hibásnak' END || ' mondja a választ, a jelölések szerint viszont '
          || CASE WHEN (k.x->>'jo') = '1' THEN 'hibás' ELSE 'jó' END
      WHEN NOT (k.x->>'tema') = ANY (f_temak)
        THEN 'a rekord ' || k.i || '. kérdésének témaköre nincs a rekord témakörei között'
      END AS h
    FROM jsonb_array_elements(r->'kerdesek') WITH ORDINALITY k(x, i)) q
  WHERE q.h IS NOT NULL ORDER BY q.i LIMIT 1;
  IF f_k IS NOT NULL THEN RETURN f_k; END IF;
  f_o := vemsa.osszesit(r->'temak', r->'kerdesek');
  FOR f_x, f_y, f_i IN SELECT a.x, b.x, a.i FROM jsonb_array_elements(r->'temak') WITH ORDINALITY a(x, i)
                 JOIN jsonb_array_elements(f_o->'temak') WITH ORDINALITY b(x, i) USING (i) LOOP
    IF (f_x->>'jo', f_x->>'ossz', f_x->>'szazalek', f_x->>'jegy')
       IS DISTINCT FROM (f_y->>'jo', f_y->>'ossz', f_y->>'szazalek', f_y->>'jegy') THEN
      RETURN 'a rekord ' || f_i || '. témakörében (' || (f_x->>'nev') || ') ' || (f_x->>'jo') || '/'
        || (f_x->>'ossz') || ', ' || (f_x->>'szazalek') || ' %, ' || (f_x->>'jegy')
        || ' áll, a kérdései szerint ' || (f_y->>'jo') || '/' || (f_y->>'ossz') || ', '
        || (f_y->>'szazalek') || ' %, ' || (f_y->>'jegy');
    END IF;
  END LOOP;
  IF (r->>'jo', r->>'ossz', r->>'szazalek', r->>'jegy')
     IS DISTINCT FROM (f_o->>'jo', f_o->>'ossz', f_o->>'szazalek', f_o->>'jegy') THEN
    RETURN 'a rekordban ' || (r->>'jo') || '/' || (r->>'ossz') || ', ' || (r->>'szazalek')
      || ' %, ' || (r->>'jegy') || ' áll, a kérdései szerint ' || (f_o->>'jo') || '/'
      || (f_o->>'ossz') || ', ' || (f_o->>'szazalek') || ' %, ' || (f_o->>'jegy');
  END IF;
  RETURN NULL;
END
$f$;

-- Refusals carry SQLSTATE VM001 (the record) or VM002 (too many writes), and a Hungarian text
-- the candidate's program shows and keeps with the spooled record.
CREATE OR REPLACE FUNCTION vemsa.rogzit(r jsonb) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
DECLARE
  n bigint; hiba text; lim integer; db bigint; kerdesek jsonb; o jsonb; ell boolean := false;
BEGIN
  -- A record sent again (a spool taken twice) is neither checked nor counted.
  IF EXISTS (SELECT FROM vemsa.eredmeny WHERE id = r->>'id') THEN RETURN false; END IF;
  hiba := vemsa.rekord_hiba(r);
  IF hiba IS NOT NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'VM001', MESSAGE = hiba;
  END IF;
  SELECT iras_per_ora INTO lim FROM vemsa.beallitas;
  -- One login's writers count one at a time, or parallel sessions all pass the same count.
  PERFORM pg_advisory_xact_lock(hashtext('vemsa.rogzit'), hashtext(session_user));
  SELECT count(*) INTO db FROM (SELECT FROM vemsa.eredmeny WHERE beiro = session_user
                                AND rogzitve > now() - interval '1 hour' LIMIT lim) x;
  IF db >= lim THEN
    RAISE LOG 'vemsa: % (%) írása elutasítva: % eredmény az elmúlt órában',
      session_user, coalesce(host(inet_client_addr()), 'helyi'), db;
    RAISE EXCEPTION USING ERRCODE = 'VM002', MESSAGE = 'a(z) „'
      || session_user || '” bejelentkezés az elmúlt órában már ' || db
      || ' eredményt írt, ennél többet a szerver nem fogad; később újra próbálja';
  END IF;
  -- Graded only when the bank is registered and holds every question as the record gives it.
  IF EXISTS (SELECT FROM vemsa.bank WHERE sha256 = r->>'bank_sha256') THEN
    SELECT count(b.hely) = count(*),
           jsonb_agg(k.x || jsonb_build_object('helyes', b.helyes,
                       'jo', CASE WHEN k.x->>'jelolt' = b.helyes THEN 1 ELSE 0 END)
                     ORDER BY k.i)
      INTO ell, kerdesek
      FROM jsonb_array_elements(r->'kerdesek') WITH ORDINALITY k(x, i)
      LEFT JOIN vemsa.bankkerdes b ON b.bank = r->>'bank_sha256'
        AND b.hely = (k.x->>'hely')::bigint AND b.tema = (k.x->>'tema')::integer
        AND b.hash = k.x->>'hash';
    IF ell THEN
      o := vemsa.osszesit(r->'temak', coalesce(kerdesek, '[]'));
      r := r || o || jsonb_build_object('kerdesek', coalesce(kerdesek, '[]'));
    END IF;
  END IF;
  -- Taken in one order by every writer, so that two writers adding the same questions wait
  -- for each other rather than deadlock; a number a writer made meanwhile is used as it is.
  INSERT INTO vemsa.kerdeskod(hash, tema, hely)
    SELECT DISTINCT k.x->>'hash', (k.x->>'tema')::integer, (k.x->>'hely')::bigint
    FROM jsonb_array_elements(r->'kerdesek') k(x)
    WHERE NOT EXISTS (SELECT FROM vemsa.kerdeskod c WHERE c.hash = k.x->>'hash'
                        AND c.tema = (k.x->>'tema')::integer AND c.hely = (k.x->>'hely')::bigint)
    ORDER BY 1, 2, 3
    ON CONFLICT DO NOTHING;
  INSERT INTO vemsa.eredmeny(id, kezdet, veg, felhasznalo, nev, gep, bank, bank_sha256, szint,
      idokorlat_perc, ido_mp, lejart, jo, ossz, szazalek, jegy, kodok, szunet_mp, beiro,
      rogzitve, gep_cim, ellenorizheto)
    VALUES (r->>'id', (r->>'kezdet')::timestamptz, (r->>'veg')::timestamptz,
      r->>'felhasznalo', r->>'nev', r->>'gep', r->>'bank', r->>'bank_sha256', r->>'szint',
      (r->>'idokorlat_perc')::integer, (r->>'ido_mp')::bigint, (r->>'lejart')::integer <> 0,
      (r->>'jo')::integer, (r->>'ossz')::integer, (r->>'szazalek')::integer, r->>'jegy',
      (SELECT CASE WHEN coalesce(bool_and(c.kod IS NOT NULL), true)
              THEN coalesce(string_agg(c.kod || '/'
                     || CASE WHEN (k.x->>'jo')::integer <> 0 THEN '1' ELSE '0' END || '/'
                     || (k.x->>'jelolt') || ';', '' ORDER BY k.i), '') END
       FROM jsonb_array_elements(r->'kerdesek') WITH ORDINALITY k(x, i)
       LEFT JOIN vemsa.kerdeskod c ON c.hash = k.x->>'hash'
         AND c.tema = (k.x->>'tema')::integer AND c.hely = (k.x->>'hely')::bigint),
      coalesce((r->>'szunet_mp')::bigint, 0), session_user, now(), inet_client_addr(), ell)
    ON CONFLICT (id) DO NOTHING;
  GET DIAGNOSTICS n = ROW_COUNT;
  IF n = 0 THEN RETURN false; END IF;
  INSERT INTO vemsa.tema
    SELECT r->>'id', t.i, (t.x->>'tema')::integer, t.x->>'nev', (t.x->>'jo')::integer,
      (t.x->>'ossz')::integer, (t.x->>'szazalek')::integer, t.x->>'jegy'
    FROM jsonb_array_elements(r->'temak') WITH ORDINALITY t(x, i);
  INSERT INTO vemsa.kerdes
    SELECT r->>'id', k.i, (k.x->>'tema')::integer, (k.x->>'hely')::bigint, k.x->>'hash',
      k.x->>'szoveg',
      ARRAY(SELECT a.v FROM jsonb_array_elements_text(k.x->'valaszok') WITH ORDINALITY a(v, j)
            ORDER BY a.j),
      k.x->>'jelolt', k.x->>'helyes', (k.x->>'jo')::integer <> 0
    FROM jsonb_array_elements(r->'kerdesek') WITH ORDINALITY k(x, i);
  RETURN true;
END
$f$;

-- A teacher voids a result or takes the voiding back, with a reason; each is kept.
CREATE FUNCTION vemsa.ervenytelenit(azonosito text, ok text, ervenytelen boolean)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $f$
BEGIN
  IF coalesce(btrim(ok), '') = '' OR char_length(ok) > 1000 THEN
    RAISE EXCEPTION USING ERRCODE = 'VM001',
      MESSAGE = 'meg kell adni az okát (legfeljebb 1000 karakterben)';
  END IF;
  UPDATE vemsa.eredmeny
    SET ervenytelen_ok = CASE WHEN ervenytelen THEN ok END,
        ervenytelenitette = CASE WHEN ervenytelen THEN session_user END,
        ervenytelenitve = CASE WHEN ervenytelen THEN now() END
    WHERE id = azonosito AND (ervenytelen_ok IS NULL) = ervenytelen;
  IF NOT FOUND THEN
    IF NOT EXISTS (SELECT FROM vemsa.eredmeny WHERE id = azonosito) THEN
      RAISE EXCEPTION USING ERRCODE = 'VM001',
        MESSAGE = 'nincs „' || azonosito || '” azonosítójú eredmény a szerveren';
    END IF;
    RAISE EXCEPTION USING ERRCODE = 'VM001', MESSAGE = 'a(z) „' || azonosito || '” eredmény '
      || CASE WHEN ervenytelen THEN 'már érvénytelen' ELSE 'nem érvénytelen' END;
  END IF;
  INSERT INTO vemsa.ervenytelenites(eredmeny, ervenytelen, ok)
    VALUES (azonosito, ervenytelen, ok);
END
$f$;
REVOKE ALL ON FUNCTION vemsa.ervenytelenit(text, text, boolean) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION vemsa.ervenytelenit(text, text, boolean) TO vemsa_tanar;
)SQL",
};
// Init uses a version number as an index into this array, so the two must grow together: a new
// step is appended at the end and kSzerverSemaVerzio is raised by one with it.
static_assert(std::size(kMigraciok) == kSzerverSemaVerzio);
// Step 5 holds these limits as numbers: a change to them needs a step of its own.
static_assert(korlat::kKerdesHossz == 4000 && korlat::kValaszHossz == 1000 &&
              korlat::kTemaHossz == 200 && korlat::kValaszDb == 26 && kTesztKerdesDb == 1000);

// Who may do what, set again after every step: a table a step adds is the teachers' to read.
const char* const kJogok = R"SQL(
REVOKE ALL ON SCHEMA vemsa FROM PUBLIC;
REVOKE ALL ON FUNCTION vemsa.rogzit(jsonb) FROM PUBLIC;
GRANT USAGE ON SCHEMA vemsa TO vemsa_jelolt, vemsa_tanar;
GRANT EXECUTE ON FUNCTION vemsa.rogzit(jsonb) TO vemsa_jelolt, vemsa_tanar;
GRANT SELECT ON ALL TABLES IN SCHEMA vemsa TO vemsa_tanar;
)SQL";

// Runs SQL without parameters. PQexec accepts several statements in one string, which the
// migration steps need and PQexecParams would refuse; it stops at the first one that fails.
// `error` is written only on failure, so one variable can serve a chain of calls joined with ||.
bool Vegrehajt(PGconn* c, const char* sql, std::string& error) {
    Eredmeny r(PQexec(c, sql));
    if (r.Ok()) return true;
    error = r.Hiba();
    return false;
}

// Any failure of stat counts as "not there", a directory that may not be searched as much as a
// missing file.
bool Letezik(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

// The same text that Kuld sends to the server, made available outside this file's unnamed
// namespace.
std::string RekordJson(const Rekord& r) {
    return Json(r);
}

// Returns why an address cannot be used, or an empty text when it can. It only parses and does not
// connect, so a good answer says nothing about whether the server is reachable.
std::string CimHiba(const std::string& url) {
    char* err = nullptr;
    // The parse fills in only what the string itself states and adds no defaults, so a password
    // coming from the environment or the password file is not seen here and is not refused.
    PQconninfoOption* opts = PQconninfoParse(url.c_str(), &err);
    if (!opts) {
        // libpq's message quotes the string, password and all, which a string it cannot
        // parse may still hold: neither is repeated.
        PQfreemem(err);
        // Gives the accepted forms in place of the reason. PQfreemem releases the message unread,
        // and it accepts null.
        return "hibás kapcsolódási cím (a jó alak: postgresql://FELHASZNÁLÓ@GÉP:PORT/ADATBÁZIS "
               "vagy host=GÉP dbname=ADATBÁZIS); a címet ez az üzenet nem ismétli, mert jelszó "
               "is lehet benne";
    }
    bool password = false;
    // The list covers every option libpq knows and ends with a null keyword. An option missing
    // from the address has a null value; a password given but empty is let through as well. Both
    // spellings of an address, the URL and the keyword list, end up in this same form.
    for (PQconninfoOption* o = opts; o->keyword; ++o)
        if (std::string_view(o->keyword) == "password" && o->val && *o->val) password = true;
    PQconninfoFree(opts);
    if (password)
        return "a kapcsolódási cím jelszót tartalmaz; a jelszó helye a ~/.pgpass fájl (vagy a "
               "PGPASSFILE által megnevezett fájl, vagy a szolgáltatásfájl), a címből hagyja el";
    return {};
}

namespace {

// The schema brought to version `cel` in one transaction; two inits at once take turns.
bool Init(const std::string& url, int cel, std::string& error) {
    // `cel` may be at most kSzerverSemaVerzio, as the steps are indexed up to it. Roles, steps,
    // version number and rights are committed together, so a failure anywhere leaves the database
    // as it was.
    Kapcsolat k;
    if (!Kapcsol(url, k, error)) return false;
    std::string why;
    // Reads `why` at the time of the call, so the failing step has to set it first. There is no
    // ROLLBACK: leaving the function closes the connection, and the server undoes the open
    // transaction and gives up the lock.
    auto fail = [&] {
        error = Nev(k.c) + ": a séma nem hozható létre: " + why;
        return false;
    };
    // The order is essential. BEGIN comes first because the advisory lock lasts until the
    // transaction ends, and the lock comes before the roles and the version are looked at, so a
    // second init waits and then sees what the first one committed. The lock's number only has to
    // be the same in every init. Raising the message level silences the notices that IF NOT EXISTS
    // gives on a repeated run.
    if (!Vegrehajt(k.c, "SET client_min_messages = warning; BEGIN", why) ||
        !Vegrehajt(k.c, "SELECT pg_advisory_xact_lock(4815162342)", why) ||
        !Vegrehajt(k.c, kSzerepek, why))
        return fail();
    // Stays 0 for a database without the schema, so every step from the first one is run.
    int verzio = 0;
    {
        // to_regclass gives NULL for an unknown table. Selecting from a missing table would raise
        // an error instead, and that would spoil the whole transaction.
        Eredmeny v(PQexec(k.c, "SELECT to_regclass('vemsa.sema') IS NOT NULL"));
        if (!v.Ok() || v.Sorok() != 1) {
            why = v.Hiba();
            return fail();
        }
        if (v.Szoveg(0, 0) == "t") {
            // max over an empty table is NULL, which coalesce turns into version 0.
            Eredmeny m(PQexec(k.c, "SELECT coalesce(max(verzio), 0) FROM vemsa.sema"));
            if (!m.Ok() || m.Sorok() != 1) {
                why = m.Hiba();
                return fail();
            }
            verzio = int(m.Szam(0, 0));
        }
    }
    // A schema from a newer program is left untouched: the steps that made it are unknown here,
    // and setting the rights again could undo what they decided.
    if (verzio > kSzerverSemaVerzio) {
        error = Nev(k.c) + ": a sémát a program egy újabb változata hozta létre (" +
                std::to_string(verzio) + ". változat, ez a program a " +
                std::to_string(kSzerverSemaVerzio) +
                ". változatig ismeri); a program újabb változatával futtassa";
        return false;
    }
    // From version 2 to a `cel` of 5 the entries 2, 3 and 4 run and `verzio` ends at 5. When the
    // schema is already at `cel` or beyond, nothing runs and `verzio` keeps the value found.
    for (; verzio < cel; ++verzio)
        if (!Vegrehajt(k.c, kMigraciok[verzio], why)) return fail();
    // The condition makes a repeated init write nothing here and keeps the stored number from ever
    // going down. The first step puts the row in with 1, so there is one to update after a fresh
    // install.
    const std::string set = "UPDATE vemsa.sema SET verzio = " + std::to_string(verzio) +
                            " WHERE verzio < " + std::to_string(verzio);
    // The rights are set after the steps, because the grant on all tables reaches only the tables
    // that exist at that moment. COMMIT comes last and is checked like the others, since nothing
    // is in effect before it succeeds.
    if (!Vegrehajt(k.c, set.c_str(), why) || !Vegrehajt(k.c, kJogok, why) ||
        !Vegrehajt(k.c, "COMMIT", why))
        return fail();
    return true;
}

}  // namespace

namespace results_testing {
// Stops at an older schema version, which lets the readers below be run against a server that has
// not had the later steps. `verzio` must not exceed kSzerverSemaVerzio.
bool SzerverInitIg(const std::string& url, int verzio, std::string& error) {
    return Init(url, verzio, error);
}
}  // namespace results_testing

// Brings the schema to the newest version this program knows; running it again on an up-to-date
// server only sets the rights anew.
bool SzerverInit(const std::string& url, std::string& error) {
    return Init(url, kSzerverSemaVerzio, error);
}

namespace {

// Declared early for BankRegisztral; the definition stands further down beside the cursor code.
std::string TombBe(const std::vector<std::string>& v);

}  // namespace

// Stores a bank's answer keys on the server, so that vemsa.rogzit can mark records taken from it.
// The file is loaded and digested before any connection is made, so a bad file never reaches the
// server. `out` is filled at that stage and still holds the digest and the number of questions if
// the database part fails.
bool BankRegisztral(const std::string& url, const std::string& path, BankAdat& out,
                    std::string& error) {
    error.clear();
    out = {};
    Bank bank;
    const LoadResult loaded = BeolvasDat(bank, path);
    if (!loaded.ok()) {
        error = loaded.ToDiagnostic(path).Format();
        return false;
    }
    // The digest is the bank's identity: rogzit looks up the record's bank_sha256 under this key.
    // A file with even one byte changed is therefore a different bank. An empty digest means that
    // `error` has been set already.
    out.sha256 = Sha256File(path, error);
    if (out.sha256.empty()) return false;
    // Four parallel lists, one entry per question and all in the same order: unnest pairs them by
    // position further down, so each pass of the loop has to add to every one of them.
    std::vector<std::string> helyek, temak, hashek, kulcsok;
    std::vector<bool> helyes;
    for (std::size_t i = 0; i < bank.Kerdesek.size(); ++i) {
        const TKerdesek q = bank.Kerdesek[i];
        // Sized anew for each question, so no mark of the previous one can remain when the number
        // of answers differs.
        helyes.assign(q.ValaszLista.size(), false);
        for (std::size_t a = 0; a < q.ValaszLista.size(); ++a) helyes[a] = q.Helyes[a] != 0;
        // Places count from 1: the first question is stored with hely 1. The server's check of a
        // record refuses a hely of 0, and grading matches on place, topic and hash together.
        helyek.push_back(std::to_string(i + 1));
        temak.push_back(std::to_string(q.Tema));
        hashek.push_back(KerdesHash(q));
        // The server compares this key with the candidate's ticks as text, character by character.
        // Both sides must therefore write the list in the same form and order, or a right answer
        // would be marked wrong.
        kulcsok.push_back(Sorszamok(helyes));
    }
    out.kerdesek = std::int64_t(helyek.size());
    Kapcsolat k;
    if (!Kapcsol(url, k, error)) return false;
    std::string why;
    const std::string db = std::to_string(out.kerdesek);
    // These strings own the array texts; the pointer tables below only point into them, so they
    // must live until the last query has run.
    const std::string arrays[] = {TombBe(helyek), TombBe(temak), TombBe(hashek), TombBe(kulcsok)};
    // Shared by two queries: the DELETE is told there is one parameter and reads only the digest,
    // the INSERT takes all three.
    const char* const bankValues[] = {out.sha256.c_str(), path.c_str(), db.c_str()};
    const char* const values[] = {out.sha256.c_str(), arrays[0].c_str(), arrays[1].c_str(),
                                  arrays[2].c_str(), arrays[3].c_str()};
    // Each step runs only if the one before succeeded, and `why` keeps the first failure. A later
    // statement in the failed transaction would only report that the transaction is aborted and
    // hide the real reason.
    bool ok = Vegrehajt(k.c, "BEGIN", why);
    if (ok) {
        // Registering the same file again replaces it: the bank's questions go with the row
        // through ON DELETE CASCADE. Stored results refer to a bank by its digest text alone,
        // without a foreign key, so they remain and are not marked again.
        Eredmeny e(PQexecParams(k.c, "DELETE FROM vemsa.bank WHERE sha256 = $1;", 1, nullptr,
                                bankValues, nullptr, nullptr, 0));
        ok = e.Ok();
        if (!ok) why = e.Hiba();
    }
    // The bank's row has to exist before its questions, which refer to it by foreign key.
    if (ok) {
        Eredmeny e(PQexecParams(k.c,
                                "INSERT INTO vemsa.bank(sha256, nev, kerdesdb)"
                                " VALUES ($1, $2, $3::integer)",
                                3, nullptr, bankValues, nullptr, nullptr, 0));
        ok = e.Ok();
        if (!ok) why = e.Hiba();
    }
    // The questions go in with one statement: unnest turns the four arrays into rows, the n-th
    // elements of each making the n-th row. The digest is the same for them all and is passed once
    // as $1.
    if (ok) {
        Eredmeny e(PQexecParams(k.c,
                                "INSERT INTO vemsa.bankkerdes(bank, hely, tema, hash, helyes)"
                                " SELECT $1, h, t, x, y FROM unnest($2::bigint[], $3::integer[],"
                                " $4::text[], $5::text[]) u(h, t, x, y)",
                                5, nullptr, values, nullptr, nullptr, 0));
        ok = e.Ok();
        if (!ok) why = e.Hiba();
    }
    // Only a successful COMMIT counts as registered. In every other case the closing connection
    // rolls back, and a bank registered earlier under this digest is still there, whole.
    if (ok && Vegrehajt(k.c, "COMMIT", why)) return true;
    error = Nev(k.c) + ": a bank nem regisztrálható: " + why;
    return false;
}

// `ok` is the reason given and not a success flag; `ervenytelen` false takes an earlier voiding
// back. The rules are enforced by the server's function: the reason must be 1 to 1000 characters
// and not blank, the result must exist, and its state must really change. Its refusals carry
// VM001, so Hiba returns their text alone.
bool Ervenytelenit(const std::string& url, const std::string& id, const std::string& ok,
                   bool ervenytelen, std::string& error) {
    error.clear();
    Kapcsolat k;
    if (!Kapcsol(url, k, error)) return false;
    const char* const values[] = {id.c_str(), ok.c_str(), ervenytelen ? "t" : "f"};
    // No BEGIN is needed: a single statement is a transaction of its own, so the mark on the
    // result and the entry in the journal are stored together or not at all.
    Eredmeny e(PQexecParams(k.c, "SELECT vemsa.ervenytelenit($1, $2, $3::boolean)", 3, nullptr,
                            values, nullptr, nullptr, 0));
    if (e.Ok()) return true;
    error = Nev(k.c) + ": " + e.Hiba();
    return false;
}

// Reads every stored result whole, with topics and questions, ordered by start and then id. An
// empty list means either no results or a failure, and only `error` tells which.
std::vector<Rekord> SzerverMind(const std::string& url, std::string& error) {
    std::vector<Rekord> out;
    error.clear();
    Kapcsolat k;
    if (!Kapcsol(url, k, error)) return out;
    // Drops what was already read, so a caller never gets a list with some of the topics or
    // questions missing.
    auto fail = [&](const std::string& why) {
        error = Nev(k.c) + ": az eredmények nem olvashatók: " + why;
        out.clear();
        return out;
    };
    std::string why;
    // One snapshot for the three tables, read in slices through cursors.
    if (!Vegrehajt(k.c, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", why)) return fail(why);
    // Reads one query through the cursor `c` and hands each row to `sor`. The cursor must be
    // closed at the end because the next query declares one of the same name. It exists only
    // within the transaction opened above.
    auto olvas = [&](const char* query, const auto& sor) {
        const std::string declare = std::string("DECLARE c NO SCROLL CURSOR FOR ") + query;
        if (!Vegrehajt(k.c, declare.c_str(), why)) return false;
        for (;;) {
            Eredmeny r(PQexec(k.c, "FETCH 20000 FROM c"));
            if (!r.Ok()) {
                why = r.Hiba();
                return false;
            }
            // A fetch past the last row succeeds with no rows, and that ends the loop. A full last
            // batch therefore costs one more, empty fetch.
            if (r.Sorok() == 0) break;
            for (int i = 0; i < r.Sorok(); ++i) sor(r, i);
        }
        return Vegrehajt(k.c, "CLOSE c", why);
    };
    // From a result's id to its position in `out`. Positions stay good while the vector grows,
    // where pointers to its elements would not.
    std::unordered_map<std::string, std::size_t> hol;
    const bool ok =
        olvas(
            "SELECT id, to_char(kezdet AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'),"
            " to_char(veg AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), felhasznalo,"
            " nev, gep, bank, bank_sha256, szint, idokorlat_perc, ido_mp, lejart::integer, jo,"
            // A server not yet brought to the schema that keeps it has no pause column.
            " ossz, szazalek, jegy, coalesce((to_jsonb(e)->>'szunet_mp')::bigint, 0), beiro,"
            " to_char(rogzitve AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'),"
            // Nor the server's stamps and marks, before their step.
            " coalesce(host((to_jsonb(e)->>'gep_cim')::inet), ''),"
            " CASE WHEN to_jsonb(e)->>'ervenytelen_ok' IS NOT NULL"
            "  THEN 'érvénytelen: ' || (to_jsonb(e)->>'ervenytelen_ok')"
            "  WHEN to_jsonb(e)->>'ellenorizheto' = 'false' THEN 'nem ellenőrizhető' ELSE '' END"
            " FROM vemsa.eredmeny e ORDER BY kezdet, id",
            [&](const Eredmeny& e, int i) {
                Rekord r;
                // Listed in the order of the query's first nine columns; a column added or moved
                // among them has to be changed in both places. The columns after them are read by
                // number below.
                std::string* texts[] = {&r.id,  &r.kezdet, &r.veg,        &r.felhasznalo, &r.nev,
                                        &r.gep, &r.bank,   &r.bankSha256, &r.szint};
                for (int c = 0; c < 9; ++c) *texts[c] = e.Szoveg(i, c);
                r.idokorlatPerc = std::int32_t(e.Szam(i, 9));
                r.idoMp = e.Szam(i, 10);
                // The query casts this to integer, since the server's "t" and "f" would both be
                // read as 0.
                r.lejart = e.Szam(i, 11) != 0;
                r.jo = std::int32_t(e.Szam(i, 12));
                r.ossz = std::int32_t(e.Szam(i, 13));
                r.szazalek = std::int32_t(e.Szam(i, 14));
                r.jegy = e.Szoveg(i, 15);
                // This column and those of the server's address and marks are read through
                // to_jsonb(e) in the query. A column missing from an older schema is then a
                // missing key, that is NULL, and not an error that would end the transaction.
                r.szunetMp = e.Szam(i, 16);
                r.beiro = e.Szoveg(i, 17);
                r.rogzitve = e.Szoveg(i, 18);
                r.gepCim = e.Szoveg(i, 19);
                // A voided result says so together with its reason, even if it could not be graded
                // either. Results stored before the server graded have NULL there and get an empty
                // text.
                r.allapot = e.Szoveg(i, 20);
                // The position is noted before the push, when the size is still the index the
                // record will get, and before the move, after which r.id may no longer be read.
                hol.emplace(r.id, out.size());
                out.push_back(std::move(r));
            }) &&
        olvas(
            "SELECT eredmeny, tema, nev, jo, ossz, szazalek, jegy FROM vemsa.tema"
            " ORDER BY eredmeny, sorszam",
            [&](const Eredmeny& e, int i) {
                // The topics come ordered by test and number, so appending keeps each record's own
                // order. The first query had no ORDER BY in common with this one, hence the lookup
                // by id.
                const auto it = hol.find(e.Szoveg(i, 0));
                if (it == hol.end()) return;
                out[it->second].temak.push_back(
                    {std::int32_t(e.Szam(i, 1)), e.Szoveg(i, 2), std::int32_t(e.Szam(i, 3)),
                     std::int32_t(e.Szam(i, 4)), std::int32_t(e.Szam(i, 5)), e.Szoveg(i, 6)});
            }) &&
        olvas(
            "SELECT eredmeny, tema, hely, hash, szoveg, valaszok, jelolt, helyes, jo::integer"
            " FROM vemsa.kerdes ORDER BY eredmeny, sorszam",
            [&](const Eredmeny& e, int i) {
                const auto it = hol.find(e.Szoveg(i, 0));
                if (it == hol.end()) return;
                KerdesEredmeny q;
                q.tema = std::int32_t(e.Szam(i, 1));
                q.hely = e.Szam(i, 2);
                q.hash = e.Szoveg(i, 3);
                q.szoveg = e.Szoveg(i, 4);
                // The answers arrive as the text form of a text[] and are split back into separate
                // strings.
                q.valaszok = Tomb(e.Szoveg(i, 5));
                q.jelolt = e.Szoveg(i, 6);
                q.helyes = e.Szoveg(i, 7);
                q.jo = e.Szam(i, 8) != 0;
                out[it->second].kerdesek.push_back(std::move(q));
            });
    if (!ok) return fail(why);
    // The result is not checked: the transaction only read, and all the rows are in hand already.
    Vegrehajt(k.c, "COMMIT", why);
    return out;
}

namespace {

// Lets the maps below be searched with a view into a query result, without building a std::string
// for each row. That works because the standard gives a string and a view of the same characters
// the same hash, and it needs the transparent std::equal_to<> beside it.
struct SvHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// A text[] literal: every element quoted, so that no text is read as NULL or split.
std::string TombBe(const std::vector<std::string>& v) {
    // The elements NULL and a"b give {"NULL","a\"b"}; an empty list gives {}. Tomb reads this form
    // back.
    std::string s = "{";
    for (const auto& x : v) {
        // More than the opening brace means an element has been written already, even an empty
        // one, because its quotes count.
        if (s.size() > 1) s += ',';
        s += '"';
        for (char c : x) {
            if (c == '"' || c == '\\') s += '\\';
            s += c;
        }
        s += '"';
    }
    return s + "}";
}

// Runs `query` through a cursor, `batch` rows at a time, handing each row to `sor`: a result
// of 10^5 tests is never held whole, on either side.
bool Kurzor(PGconn* c, const std::string& query, int batch,
            const std::function<void(const Eredmeny&, int)>& sor, std::string& why,
            const std::vector<std::string>& params = {}) {
    // A cursor lives only within a transaction, so the caller must have sent BEGIN. The name `c`
    // is fixed, so two calls cannot overlap: `sor` must not start another Kurzor on the same
    // connection.
    const std::string declare = "DECLARE c NO SCROLL CURSOR FOR " + query;
    // Points into `params`, which outlives the query. The parameters belong to the DECLARE alone;
    // the fetches carry none.
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.c_str());
    {
        Eredmeny d(PQexecParams(c, declare.c_str(), int(values.size()), nullptr, values.data(),
                                nullptr, nullptr, 0));
        if (!d.Ok()) {
            why = d.Hiba();
            return false;
        }
    }
    const std::string fetch = "FETCH " + std::to_string(batch) + " FROM c";
    for (;;) {
        // Each batch is released at the end of its turn, so views that `sor` took with Nezet die
        // with it. Texts needed afterwards have to be copied inside `sor`.
        Eredmeny r(PQexec(c, fetch.c_str()));
        if (!r.Ok()) {
            why = r.Hiba();
            return false;
        }
        if (r.Sorok() == 0) break;
        for (int i = 0; i < r.Sorok(); ++i) sor(r, i);
    }
    // Frees the name for the next pass over the same connection.
    return Vegrehajt(c, "CLOSE c", why);
}

// Pulls a value into the 32-bit range instead of letting the cast wrap: 5000000000 becomes
// 2147483647, and -7 becomes -1. An impossible negative figure thus stays negative and cannot turn
// into a plausible one.
std::int32_t Int32(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, -1, 2147483647));
}

}  // namespace

// Builds the report without holding whole records. Passes over the tables feed the collector `g`
// with tests first, then topics, then questions, and last the texts of the questions it met. The
// shape of the schema is found out beforehand, so servers at older versions can be read too.
std::optional<Jelentes> KeszitSzerverrol(const std::string& url, const JelentesBeallitas& b,
                                         std::string& error) {
    error.clear();
    Kapcsolat k;
    if (!Kapcsol(url, k, error)) return std::nullopt;
    std::string why;
    auto fail = [&] {
        error = Nev(k.c) + ": az eredmények nem olvashatók: " + why;
        return std::nullopt;
    };
    // One snapshot for every pass, while candidates may still be writing.
    if (!Vegrehajt(k.c, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", why)) return fail();
    // A schema not yet brought up to date by `results init` has no row of answers per test
    // (before version 2), or one that spells out each question's hash (version 2).
    std::string sor;
    {
        // max makes this exactly one row, with NULL, read as an empty text, when neither column
        // exists. Version 3 drops `valaszok` in the same step that adds `kodok`, so no more than
        // one is there. Dropped columns stay in pg_attribute, hence the test for attisdropped.
        Eredmeny v(PQexec(k.c,
                          "SELECT max(attname) FROM pg_attribute WHERE attrelid ="
                          " to_regclass('vemsa.eredmeny') AND attname IN ('valaszok', 'kodok')"
                          " AND NOT attisdropped"));
        if (!v.Ok() || v.Sorok() != 1) {
            why = v.Hiba();
            return fail();
        }
        sor = v.Szoveg(0, 0);
    }
    // `sorral`: each test has its answers in one field, whose column name is in `sor`. `kodokkal`:
    // that field holds question numbers, to be looked up in vemsa.kerdeskod. The second implies
    // the first, which the last questions query relies on.
    const bool sorral = !sor.empty(), kodokkal = sor == "kodok";
    // Since the server grades (version 5): what it could not grade, and what a teacher voided,
    // stays out of the figures.
    bool jelolessel = false;
    {
        Eredmeny v(PQexec(k.c,
                          "SELECT count(*) FROM pg_attribute WHERE attrelid ="
                          " to_regclass('vemsa.eredmeny') AND attname = 'ellenorizheto'"
                          " AND NOT attisdropped"));
        if (!v.Ok() || v.Sorok() != 1) {
            why = v.Hiba();
            return fail();
        }
        jelolessel = v.Szam(0, 0) > 0;
    }
    std::int64_t nemEllenorizheto = 0;
    std::vector<Jelentes::Ervenytelen> ervenytelenek;
    // Called in a fixed order below: the questions of other bank files if it asks for them, every
    // test, every topic, Rangsor, then the answers, the question texts and at last Kesz. The
    // passes have to keep that order when one is added.
    Gyujtes g(b);
    // From a result's id to the number g.Teszt gave it. Only tests the report takes are entered,
    // so an id that is missing here is one to leave out.
    std::unordered_map<std::string, int, SvHash, std::equal_to<>> tesztek;
    auto teszt = [&](std::string_view id) {
        const auto it = tesztek.find(id);
        return it == tesztek.end() ? -1 : it->second;
    };
    // One topic row reduced to numbers, kept until all are read and can be sorted. `nev` is an
    // index into `nevek`, so a topic's name repeated in every test is stored once.
    struct TemaSor {
        int teszt;
        std::int32_t sorszam, tema;
        int nev;
        std::int32_t jo, ossz;
    };
    std::vector<TemaSor> temaSorok;
    std::vector<std::string> nevek;
    std::unordered_map<std::string, int, SvHash, std::equal_to<>> nevSzam;
    std::string elozo;
    int elozoT = -1;
    // The questions of the files other than the bank's own, to tell its versions.
    if (g.Valtozatok() &&
        !Kurzor(k.c,
                "SELECT DISTINCT e.bank_sha256, k.hash FROM vemsa.eredmeny e JOIN vemsa.kerdes k"
                " ON k.eredmeny = e.id WHERE $1 = '' OR e.bank_sha256 <> $1",
                10000,
                [&](const Eredmeny& e, int i) { g.ValtozatKerdes(e.Nezet(i, 0), e.Nezet(i, 1)); },
                why, {b.bankSha256}))
        return fail();
    // On a server without the marks the query supplies true, NULL and NULL in their place, so the
    // column numbers used below hold for every version. `IS NOT false` also takes in NULL, the
    // rows stored before the server graded, which count as before.
    if (!Kurzor(
            k.c,
            "SELECT id, to_char(kezdet AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'),"
            " felhasznalo, nev, jo, ossz, bank_sha256, bank" +
                std::string(jelolessel ? ", ellenorizheto IS NOT false, ervenytelen_ok,"
                                         " ervenytelenitette"
                                       : ", true, NULL, NULL") +
                " FROM vemsa.eredmeny ORDER BY kezdet, id",
            10000,
            [&](const Eredmeny& e, int i) {
                const bool ervenytelen = !e.Null(i, 9);
                // Results left out of the figures are still reported, but only if the start and
                // the bank filter would have let them in. Starts are compared as text, which
                // agrees with time order because both sides are written from the year down to the
                // second in UTC.
                if (ervenytelen || e.Szoveg(i, 8) != "t") {
                    // Counted where the report would have counted it.
                    if (e.Nezet(i, 1) < std::string_view(b.tol) ||
                        !BankSzuro(b, e.Nezet(i, 6), e.Nezet(i, 7)))
                        return;
                    // Voided results are listed one by one with the reason and who did it; those
                    // that could not be graded are only counted. A result that is both goes to the
                    // list alone.
                    if (ervenytelen)
                        ervenytelenek.push_back({e.Szoveg(i, 0), e.Szoveg(i, 1), e.Szoveg(i, 3),
                                                 e.Szoveg(i, 9), e.Szoveg(i, 10)});
                    else
                        ++nemEllenorizheto;
                    return;
                }
                // A negative number means the collector did not take the test. It is then not
                // entered in `tesztek`, and its topics are skipped below. The arguments are views,
                // valid only during this call.
                const int t =
                    g.Teszt(e.Nezet(i, 1), e.Nezet(i, 2), e.Nezet(i, 3), Int32(e.Szam(i, 4)),
                            Int32(e.Szam(i, 5)), e.Nezet(i, 6), e.Nezet(i, 7));
                if (t >= 0) tesztek.emplace(e.Szoveg(i, 0), t);
            },
            why) ||
        !Kurzor(
            k.c, "SELECT eredmeny, sorszam, tema, nev, jo, ossz FROM vemsa.tema", 10000,
            [&](const Eredmeny& e, int i) {
                // A test's topics lie together: its id is looked up once.
                if (e.Nezet(i, 0) != elozo) {
                    // Copied, since the view dies with the batch while the comparison has to work
                    // across batches. The query sets no order: rows of one test lying apart would
                    // only cost another lookup and give the same result.
                    elozo = e.Nezet(i, 0);
                    elozoT = teszt(elozo);
                }
                const int t = elozoT;
                if (t < 0) return;
                const std::string_view nev = e.Nezet(i, 3);
                // Names are searched by view and copied only the first time they are met. The
                // index is the size of `nevek` before the append, so the two must be filled
                // together.
                auto it = nevSzam.find(nev);
                if (it == nevSzam.end()) {
                    it = nevSzam.emplace(std::string(nev), int(nevek.size())).first;
                    nevek.emplace_back(nev);
                }
                temaSorok.push_back({t, Int32(e.Szam(i, 1)), Int32(e.Szam(i, 2)), it->second,
                                     Int32(e.Szam(i, 4)), Int32(e.Szam(i, 5))});
            },
            why))
        return fail();
    // The topics in the tests' order, as whole records give them: ordering 10^6 rows by the
    // test's id on the server took seconds (ids sort by the database's collation).
    std::sort(temaSorok.begin(), temaSorok.end(), [](const TemaSor& x, const TemaSor& y) {
        return std::pair(x.teszt, x.sorszam) < std::pair(y.teszt, y.sorszam);
    });
    // Now the topics come test by test in the numbering of g.Teszt, and within a test by their
    // place in the record.
    for (const TemaSor& x : temaSorok)
        g.Tema(x.teszt, x.tema, nevek[std::size_t(x.nev)], x.jo, x.ossz);
    temaSorok = {};
    // Comes after the last topic and before the first question, since the answers are handed over
    // only from here on.
    g.Rangsor();
    // Where each question new to the report was first met, for its texts.
    std::vector<int> elemek;
    std::vector<std::string> ids, sorszamok;
    // The id is copied, because it is a view into a batch that will be gone when the texts are
    // fetched.
    auto uj = [&](int elem, std::string_view id, std::int64_t sorszam) {
        elemek.push_back(elem);
        ids.emplace_back(id);
        sorszamok.push_back(std::to_string(sorszam));
    };
    // Version 2 only: the field spells out each question's hash and is taken apart by the
    // collector itself. Tests where it is NULL are picked up from the question rows further down.
    if (sorral && !kodokkal &&
        !Kurzor(
            k.c, "SELECT id, valaszok FROM vemsa.eredmeny WHERE valaszok IS NOT NULL", 1000,
            [&](const Eredmeny& e, int i) {
                const std::string_view id = e.Nezet(i, 0);
                g.Valaszok(teszt(id), e.Nezet(i, 1),
                           [&](int elem, std::int64_t n) { uj(elem, id, n); });
            },
            why))
        return fail();
    // The numbered questions first (a few thousand rows), then "NUMBER/RIGHT/TICKED;" per test.
    struct Kod {
        // What a question's number stands for: the triple that the server keeps unique in
        // vemsa.kerdeskod.
        std::string hash;
        std::int32_t tema;
        std::int64_t hely;
    };
    // Filled completely by the first query of the chain below before the second one looks numbers
    // up in it. Both run in one snapshot, so numbers given out meanwhile appear in neither.
    std::unordered_map<std::int64_t, Kod> kodok;
    // The ids of tests whose field could not be read; they join the query over the question rows.
    std::vector<std::string> soronkent;
    if (kodokkal &&
        (!Kurzor(
             k.c, "SELECT kod, hash, tema, hely FROM vemsa.kerdeskod", 10000,
             [&](const Eredmeny& e, int i) {
                 kodok[e.Szam(i, 0)] = {e.Szoveg(i, 1), Int32(e.Szam(i, 2)), e.Szam(i, 3)};
             },
             why) ||
         !Kurzor(
             k.c, "SELECT id, kodok FROM vemsa.eredmeny WHERE kodok IS NOT NULL", 5000,
             [&](const Eredmeny& e, int i) {
                 const std::string_view id = e.Nezet(i, 0);
                 const int t = teszt(id);
                 if (t < 0) return;
                 // A field this program cannot read whole (a number not in the table): the
                 // test is read from its question rows instead, none of it from here.
                 const Kod* x = nullptr;
                 // Takes the field apart and calls `f` for each question: 17/1/2,4; gives number
                 // 17, right, and the ticks 2,4. It returns false at the first part it cannot
                 // read, by which time `f` may already have had the earlier ones. An empty field,
                 // a test without questions, succeeds with no call.
                 auto kerdesek = [&](const auto& f) {
                     const std::string_view s = e.Nezet(i, 1);
                     std::int64_t sorszam = 0;
                     for (std::size_t at = 0; at < s.size();) {
                         std::size_t end = s.find(';', at);
                         // A last part without its semicolon is still read, up to the end of the
                         // field.
                         if (end == std::string_view::npos) end = s.size();
                         const std::string_view q = s.substr(at, end - at);
                         at = end + 1;
                         // Counts from 1 in the order the server joined the field, so it matches
                         // vemsa.kerdes.sorszam and can later be used to fetch the question's
                         // texts.
                         ++sorszam;
                         // The number ends at the first slash and the right flag at the second;
                         // the ticks are the rest and may be empty, as in 17/0/; for a question
                         // left unanswered. A missing slash or an empty number makes the field
                         // unreadable.
                         const std::size_t p1 = q.find('/'),
                                           p2 = p1 == q.npos ? q.npos : q.find('/', p1 + 1);
                         if (p2 == q.npos || p1 == 0) return false;
                         std::int64_t kod = 0;
                         for (char c : q.substr(0, p1)) {
                             // The bound is tested before the multiplication: at most 2^40 goes
                             // on, and ten times that plus a digit is far below the limit of 64
                             // bits, so a long run of digits cannot overflow.
                             if (c < '0' || c > '9' || kod > (std::int64_t(1) << 40)) return false;
                             kod = kod * 10 + (c - '0');
                         }
                         const auto it = kodok.find(kod);
                         if (it == kodok.end()) return false;
                         // Set before `f` runs, so that `f` can read the question through it. The
                         // pointer stays valid because `kodok` is no longer changed.
                         x = &it->second;
                         f(sorszam, q.substr(p1 + 1, p2 - p1 - 1) == "1", q.substr(p2 + 1));
                     }
                     return true;
                 };
                 // A dry run over the whole field with a callback that does nothing. What the
                 // collector has been given is not taken back here, so the first real call may
                 // come only when every part is known to be readable; otherwise the test would be
                 // counted partly here and again from its rows.
                 if (!kerdesek([](std::int64_t, bool, std::string_view) {})) {
                     soronkent.emplace_back(id);
                     return;
                 }
                 kerdesek([&](std::int64_t sorszam, bool jo, std::string_view jelolt) {
                     int elem = -1;
                     // When the collector returns true, `elem` names an element whose texts are
                     // still needed, and this test is noted as the place to read them.
                     if (g.Kerdes(t, sorszam, x->tema, x->hely, x->hash, jelolt, jo, elem))
                         uj(elem, id, sorszam);
                 });
             },
             why)))
        return fail();
    // The tests the faster paths did not cover: those whose field is NULL and, with numbers in
    // use, those set aside in `soronkent`. On a server without either field there is no condition
    // and every question row is read. The parameter is passed only when the query has a $1 to take
    // it.
    if (!Kurzor(
            k.c,
            std::string("SELECT k.eredmeny, k.sorszam, k.tema, k.hely, k.hash, k.jelolt,"
                        " k.jo::integer FROM vemsa.kerdes k") +
                (sorral ? std::string(" JOIN vemsa.eredmeny e ON e.id = k.eredmeny WHERE e.") +
                              sor + " IS NULL"
                        : std::string()) +
                (kodokkal ? " OR e.id = ANY($1::text[])" : "") + " ORDER BY k.eredmeny, k.sorszam",
            10000,
            [&](const Eredmeny& e, int i) {
                const std::string_view id = e.Nezet(i, 0);
                int elem = -1;
                // Rows of tests left out of the report come this way too, with -1 as their test.
                if (g.Kerdes(teszt(id), e.Szam(i, 1), Int32(e.Szam(i, 2)), e.Szam(i, 3),
                             e.Nezet(i, 4), e.Nezet(i, 5), e.Szam(i, 6) != 0, elem))
                    uj(elem, id, e.Szam(i, 1));
            },
            why,
            kodokkal ? std::vector<std::string>{TombBe(soronkent)} : std::vector<std::string>{}))
        return fail();
    // The texts of the questions met, in one query.
    if (!elemek.empty() &&
        !Kurzor(k.c,
                "SELECT u.i, k.szoveg, k.valaszok, k.helyes FROM unnest($1::text[],"
                " $2::integer[]) WITH ORDINALITY u(e, s, i) JOIN vemsa.kerdes k"
                " ON k.eredmeny = u.e AND k.sorszam = u.s",
                10000,
                [&](const Eredmeny& e, int i) {
                    // The server is free to return the joined rows in any order, so each row
                    // carries its position in the lists. WITH ORDINALITY counts from 1, hence the
                    // shift by one and the refusal of 0 before the subtraction.
                    const auto at = std::size_t(e.Szam(i, 0));
                    if (at < 1 || at > elemek.size()) return;
                    g.Reszlet(elemek[at - 1], e.Szoveg(i, 1), Tomb(e.Nezet(i, 2)), e.Szoveg(i, 3));
                },
                why, {TombBe(ids), TombBe(sorszamok)}))
        return fail();
    Vegrehajt(k.c, "COMMIT", why);
    Jelentes j = g.Kesz();
    // Filled in here, since these results were turned away before they reached the collector.
    j.nemEllenorizheto = nemEllenorizheto;
    j.ervenytelenek = std::move(ervenytelenek);
    return j;
}

// Groups the stored results by bank digest and name, with the number of tests and the earliest
// start of each, and leaves the merging of the rows to BankCsoportok. No result on failure, with
// `error` set; an empty list is a valid answer.
std::optional<std::vector<BankCsoport>> BankokSzerverrol(const std::string& url,
                                                         const JelentesBeallitas& b,
                                                         std::string& error) {
    error.clear();
    Kapcsolat k;
    if (!Kapcsol(url, k, error)) return std::nullopt;
    std::string why;
    std::vector<BankSor> sorok;
    // The figures come from one query, which sees one state of the table by itself, so the
    // stricter isolation of the report is not needed.
    if (!Vegrehajt(k.c, "BEGIN READ ONLY", why)) {
        error = Nev(k.c) + ": az eredmények nem olvashatók: " + why;
        return std::nullopt;
    }
    // What the report leaves out (version 5 on) is in no bank's group either.
    bool jelolessel = false;
    {
        Eredmeny v(PQexec(k.c,
                          "SELECT count(*) FROM pg_attribute WHERE attrelid ="
                          " to_regclass('vemsa.eredmeny') AND attname = 'ellenorizheto'"
                          " AND NOT attisdropped"));
        // A failure here is not reported at once: it leaves the transaction aborted, so the next
        // query fails as well and the function returns through that error.
        jelolessel = v.Ok() && v.Sorok() == 1 && v.Szam(0, 0) > 0;
    }
    if (!Kurzor(
            k.c,
            std::string("SELECT bank_sha256, bank, count(*),"
                        " to_char(min(kezdet) AT TIME ZONE 'UTC', "
                        "'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')"
                        " FROM vemsa.eredmeny WHERE to_char(kezdet AT TIME ZONE 'UTC',"
                        " 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') >= $1 AND ossz > 0"
                        " AND jo BETWEEN 0 AND ossz") +
                (jelolessel ? " AND ellenorizheto IS NOT false AND ervenytelen_ok IS NULL" : "") +
                " GROUP BY 1, 2",
            10000,
            [&](const Eredmeny& e, int i) {
                // The bank filter is applied to the groups and not in SQL, with the same BankSzuro
                // that KeszitSzerverrol uses for the results it leaves out.
                if (BankSzuro(b, e.Nezet(i, 0), e.Nezet(i, 1)))
                    sorok.push_back({e.Szoveg(i, 0), e.Szoveg(i, 1), e.Szam(i, 2), e.Szoveg(i, 3)});
            },
            why, {b.tol})) {
        error = Nev(k.c) + ": az eredmények nem olvashatók: " + why;
        return std::nullopt;
    }
    Vegrehajt(k.c, "COMMIT", why);
    return BankCsoportok(sorok);
}

// --- the candidate's side ---------------------------------------------------------------

Szerver::Szerver(std::string url, std::string spool)
    : url_(std::move(url)), spool_(std::move(spool)), kapcsolat_(std::make_unique<Kapcsolat>()) {
    // Sends what an earlier run left behind without holding up the start; with no spool file no
    // thread is started. The thread uses the members set in the initializer list above, so it is
    // started only in the body.
    if (Letezik(spool_)) indulas_ = std::async(std::launch::async, [this] { return BeveszMost(); });
}

Szerver::~Szerver() {
    // The start-up thread works on this object's members, so they must not be destroyed before it
    // has finished.
    Var();
}

void Szerver::Var() {
    // get() waits for the thread and leaves the future invalid, so later calls return at once.
    // After it the connection, `hiba_` and `elerheto_` belong to the caller's thread alone.
    if (indulas_.valid()) indulas_.get();
}

// Sends one record. True means that the server has it; `uj` is false if it was there before, and
// then nothing was changed. After a false, a null connection means the server is away, and a live
// one that it refused this record.
bool Szerver::Kuld(const Rekord& r, std::string& error, bool& uj) {
    const std::string json = RekordJson(r);
    const char* values[] = {json.c_str()};
    // A connection kept from an earlier evaluation may have died with a restart of the
    // server: one new connection is tried then.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Noted before Kapcsol, which may open a new connection: only a connection from before
        // this attempt can have gone stale unnoticed.
        const bool kept = kapcsolat_->c != nullptr;
        if (!Kapcsol(url_, *kapcsolat_, error)) return false;
        Eredmeny e(PQexecParams(kapcsolat_->c, "SELECT vemsa.rogzit($1::jsonb)", 1, nullptr, values,
                                nullptr, nullptr, 0));
        if (e.Ok() && e.Sorok() == 1) {
            // rogzit returns false for an id it already holds. That is what makes sending again
            // harmless when the connection broke and it is unknown whether the first attempt was
            // stored.
            uj = e.Szoveg(0, 0) == "t";
            return true;
        }
        error = "az eredményszerver (" + Nev(kapcsolat_->c) +
                ") nem fogadta el az eredményt: " + e.Hiba();
        // A connection still in good state means the server answered and refused, so asking again
        // would bring the same answer. A connection opened just now that broke is not tried again
        // either.
        if (PQstatus(kapcsolat_->c) == CONNECTION_OK || !kept) break;
    }
    // Turns a broken connection into null, the sign by which BeveszMost tells an absent server
    // from a refused record.
    if (PQstatus(kapcsolat_->c) != CONNECTION_OK) {
        PQfinish(kapcsolat_->c);
        kapcsolat_->c = nullptr;
    }
    return false;
}

// Sends the spooled records and returns how many were new to the server. It must not call Var: it
// is also what the start-up thread runs, which would then wait for itself.
int Szerver::BeveszMost() {
    // Assumed reachable until a record fails for want of a connection. With no spool file nothing
    // is tried, and Rogzit then finds out by sending its own record.
    elerheto_ = true;
    if (!Letezik(spool_)) return 0;
    int added = 0;
    SpoolKiurit(spool_, [&](const Rekord& r) {
        bool uj = false;
        if (Kuld(r, hiba_, uj)) {
            // Adds 1 only for a record the server did not have; one sent twice is finished too but
            // is not counted.
            added += uj;
            return Atvetel::Kesz;
        }
        // Away: the rest waits too. Refused: this one waits, the others may still go.
        if (kapcsolat_->c) return Atvetel::Marad;
        // Read by Rogzit, which then goes to the spool directly instead of waiting for another
        // connection timeout.
        elerheto_ = false;
        return Atvetel::Megall;
    });
    return added;
}

int Szerver::Bevesz() {
    // Waits for the start-up thread first, so the two never use the connection or the spool
    // together.
    Var();
    return BeveszMost();
}

// Stores a finished test on the server or, failing that, in the spool. Records already waiting are
// sent first. The return value says where the record ended up and, if not on the server, why.
Iras Szerver::Rogzit(const Rekord& r) {
    Var();
    BeveszMost();
    // The reason left by the spool run. It is the message returned when the server was found away
    // and this record was not sent at all; otherwise Kuld overwrites it when it fails.
    std::string error = hiba_;
    bool uj = false;
    // A server found away while sending the spool is not asked again at once.
    if (elerheto_ && Kuld(r, error, uj)) return {};
    std::string spoolError;
    // A refused record is spooled just like one that found no server, so it is kept and offered
    // again with the next run. Only if the spool cannot be written either is the result stored
    // nowhere, and then both reasons are returned.
    if (SpoolHozzafuz(spool_, r, spoolError)) return {Iras::Spool, error};
    return {Iras::Sehova, error + "; " + spoolError};
}

// The ids of the records still in the spool file, read anew at each call; the server is not asked.
std::vector<std::string> Szerver::Varakozok() const {
    std::vector<std::string> out;
    for (const auto& r : SpoolRekordok(spool_)) out.push_back(r.id);
    return out;
}

}  // namespace vemsa::results
