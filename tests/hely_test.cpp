// Where the program looks for its bank, with the surroundings given by the test.
#include "bank/hely.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace vemsa;

namespace {

struct Vilag {
    std::map<std::string, std::string> env{{"HOME", "/home/t"}};
    std::set<std::string> files;
    std::map<std::string, std::string> texts;
    Kornyezet K() const {
        Kornyezet k;
        k.valtozo = [this](const char* n) -> std::optional<std::string> {
            auto i = env.find(n);
            if (i == env.end()) return std::nullopt;
            return i->second;
        };
        k.letezik = [this](const std::string& p) { return files.count(p) > 0; };
        k.olvas = [this](const std::string& p, std::string&) -> std::optional<std::string> {
            auto i = texts.find(p);
            if (i == texts.end()) return std::nullopt;
            return i->second;
        };
        k.miert = [](const std::string&) { return std::string("a fájl nem található"); };
        return k;
    }
};

}  // namespace

// Each place wins over every place after it; the order of the places looked at is the order
// a teacher reads in the message. A configured bank is there in each of these worlds.
TEST(BankHely, OrderOfPlaces) {
    const std::vector<std::string> all = {
        "/home/t/.config/vemsa/vemsa.conf:/srv/iskola/Vemsa.dat",
        "/etc/xdg/vemsa/vemsa.conf:/srv/kozos.dat",
        "/home/t/.local/share/vemsa/Vemsa.dat",
        "/usr/local/share/vemsa/Vemsa.dat",
        "/usr/share/vemsa/Vemsa.dat",
        "/opt/vemsa/Vemsa.dat",
    };
    for (std::size_t first = 0; first < all.size(); ++first) {
        Vilag w;
        for (std::size_t i = first; i < all.size(); ++i) {
            const std::string& e = all[i];
            if (auto c = e.find(':'); c != std::string::npos) {
                w.texts[e.substr(0, c)] = "# iskolai\nbank = " + e.substr(c + 1) + "\n";
                w.files.insert(e.substr(c + 1));
            } else {
                w.files.insert(e);
            }
        }
        const BankHely h = KeresBank({}, "/opt/vemsa/", w.K());
        const std::string& want = all[first];
        EXPECT_EQ(h.utvonal,
                  want.substr(want.find(':') == std::string::npos ? 0 : want.find(':') + 1))
            << first;
    }
    // The command line comes before all, and a named bank that is missing is not replaced.
    Vilag w;
    w.files = {"/opt/vemsa/Vemsa.dat", "/tmp/proba.dat"};
    EXPECT_EQ(KeresBank({"/tmp/proba.dat"}, "/opt/vemsa/", w.K()).utvonal, "/tmp/proba.dat");
    const BankHely missing = KeresBank({"/tmp/nincs.dat"}, "/opt/vemsa/", w.K());
    EXPECT_EQ(missing.utvonal, "");
    EXPECT_EQ(missing.nezett, std::vector<std::string>{"/tmp/nincs.dat"});
}

TEST(BankHely, XdgVariablesAndRelativeConfig) {
    Vilag w;
    w.env["XDG_CONFIG_HOME"] = "/cfg";
    w.env["XDG_DATA_HOME"] = "/data";
    w.env["XDG_DATA_DIRS"] = "/a:relative:/b/";
    w.texts["/cfg/vemsa/vemsa.conf"] = "bank=sajat.dat\r\n";
    w.files = {"/cfg/vemsa/sajat.dat"};
    EXPECT_EQ(KeresBank({}, "/x/", w.K()).utvonal, "/cfg/vemsa/sajat.dat");
    w.files.clear();
    w.texts.clear();
    const BankHely h = KeresBank({}, "/x/", w.K());
    EXPECT_EQ(h.utvonal, "");
    EXPECT_EQ(h.nezett, (std::vector<std::string>{"/data/vemsa/Vemsa.dat", "/a/vemsa/Vemsa.dat",
                                                  "/b/vemsa/Vemsa.dat", "/x/Vemsa.dat"}));
}

// The bank a bank= line names is the one taken, `~/` as the home folder, and when it cannot
// be read no other bank stands in for it: the class would take a test on the wrong questions.
TEST(BankHely, ConfiguredBankIsTheOneMeant) {
    const std::string user = "/home/t/.config/vemsa/vemsa.conf", sys = "/etc/xdg/vemsa/vemsa.conf";
    struct Case {
        std::string userConf, sysConf, want;
    };
    const Case cases[] = {
        {"bank=~/x.dat\n", "", "/home/t/x.dat"},
        {"", "bank = ~/kozos.dat\n", "/home/t/kozos.dat"},
        {"bank=sajat.dat\n", "", "/home/t/.config/vemsa/sajat.dat"},
        // The user's file wins, unless the administrator locked the key.
        {"bank=/home/t/sajat.dat\n", "bank=/srv/iskola.dat\n", "/home/t/sajat.dat"},
        {"bank=/home/t/sajat.dat\n", "[zárolt]\nbank=/srv/iskola.dat\n", "/srv/iskola.dat"},
        {"bank=/home/t/sajat.dat\n", "bank=/srv/iskola.dat\n[zárolt]\n", "/home/t/sajat.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userConf + "|" + c.sysConf);
        Vilag w;
        if (!c.userConf.empty()) w.texts[user] = c.userConf;
        if (!c.sysConf.empty()) w.texts[sys] = c.sysConf;
        w.files = {c.want, "/home/t/sajat.dat", "/srv/iskola.dat",
                   "/home/t/.local/share/vemsa/Vemsa.dat", "/opt/vemsa/Vemsa.dat"};
        EXPECT_EQ(KeresBank({}, "/opt/vemsa/", w.K()).utvonal, c.want);
    }

    // A share not mounted: the bank is named with what is wrong and where it was set.
    Vilag w;
    w.texts[sys] = "# iskola\n[zárolt]\nbank=/mnt/iskola/Vemsa.dat\n";
    w.files = {"/home/t/.local/share/vemsa/Vemsa.dat", "/opt/vemsa/Vemsa.dat"};
    const BankHely h = KeresBank({}, "/opt/vemsa/", w.K());
    EXPECT_EQ(h.utvonal, "");
    EXPECT_EQ(h.nezett, std::vector<std::string>{"/mnt/iskola/Vemsa.dat"});
    const std::string m = HianyzoBankUzenet(h);
    for (const char* says :
         {"A beállított kérdésbank nem olvasható", "/mnt/iskola/Vemsa.dat", "a fájl nem található",
          "/etc/xdg/vemsa/vemsa.conf 3. sorának bank=", "más kérdésbankot nem"})
        EXPECT_NE(m.find(says), std::string::npos) << says << "\n" << m;
}

TEST(VemsaConf, PathsOfEveryKeyReadAlike) {
    const struct {
        const char *ertek, *want;
    } cases[] = {
        {"~/x.dat", "/home/t/x.dat"},      {"~", "/home/t"},
        {"x.dat", "/etc/xdg/vemsa/x.dat"}, {"al/x.dat", "/etc/xdg/vemsa/al/x.dat"},
        {"/srv/x.dat", "/srv/x.dat"},      {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(conf::Utvonal({c.ertek, "/etc/xdg/vemsa/vemsa.conf"}, "/home/t"), c.want)
            << c.ertek;
    EXPECT_EQ(conf::Utvonal({"~/x.dat", "/e/v.conf"}, "/"), "/x.dat");
}

// Keys after [zárolt] in a system-wide file hold against the user's file; keys before it are
// defaults the user may change; a [zárolt] in the user's own file locks nothing. What was
// ignored is said, with both places.
TEST(VemsaConf, LockedKeysHoldAndTheIgnoredLinesAreNoted) {
    std::map<std::string, std::string> texts = {
        {"/b/vemsa/vemsa.conf", "results=/b.sqlite\n[ZÁROLT]\nbank=/b.dat\n"},
        {"/a/vemsa/vemsa.conf",
         "nyelv = hu\nbank=/a.dat\n[zárolt]\nresults=postgresql://u:titok@szerver/vemsa\n"},
        {"/home/t/.config/vemsa/vemsa.conf",
         "nyelv=en\nResults=off\nbank=/sajat.dat\n[zarolt]\negyeb=1\n"},
    };
    const auto env = [](const char* n) -> std::optional<std::string> {
        if (std::string(n) == "HOME") return "/home/t";
        if (std::string(n) == "XDG_CONFIG_DIRS") return "/a:/b:/nincs";
        return std::nullopt;
    };
    const conf::Konfig k = conf::Betolt(
        env, [&](const std::string& p, std::string& miert) -> std::optional<std::string> {
            if (p == "/nincs/vemsa/vemsa.conf") miert = "a fájl nem érhető el: nincs hozzá jog";
            auto i = texts.find(p);
            if (i == texts.end()) return std::nullopt;
            return i->second;
        });
    auto at = [&](const char* key) {
        const conf::Ertek& e = k.ertekek.at(key);
        return e.ertek + " @" + e.fajl + ":" + std::to_string(e.sor) + (e.zarolt ? " zárolt" : "");
    };
    EXPECT_EQ(at("nyelv"), "en @/home/t/.config/vemsa/vemsa.conf:1");
    // /a comes first in $XDG_CONFIG_DIRS, so it wins over /b, and what /b locked stays locked;
    // the user's results=off and bank= do not win.
    EXPECT_EQ(at("results"), "postgresql://u:titok@szerver/vemsa @/a/vemsa/vemsa.conf:4 zárolt");
    EXPECT_EQ(at("bank"), "/a.dat @/a/vemsa/vemsa.conf:2 zárolt");
    EXPECT_EQ(at("egyeb"), "1 @/home/t/.config/vemsa/vemsa.conf:5");
    ASSERT_EQ(k.megjegyzesek.size(), 4u);
    EXPECT_EQ(k.megjegyzesek[0],
              "/nincs/vemsa/vemsa.conf: a fájl nem olvasható (a fájl nem érhető el: nincs hozzá "
              "jog), ezért a beállításai nem érvényesek");
    EXPECT_EQ(k.megjegyzesek[1],
              "/home/t/.config/vemsa/vemsa.conf:2: a(z) „results” kulcsot a rendszergazda "
              "zárolta (/a/vemsa/vemsa.conf:4), ezért ez a sor nem érvényes");
    EXPECT_NE(k.megjegyzesek[2].find("vemsa.conf:3: a(z) „bank”"), std::string::npos);
    EXPECT_NE(k.megjegyzesek[3].find("vemsa.conf:4: a [zárolt] szakasz csak a rendszerszintű"),
              std::string::npos);

    // What the program logs and `vemsa-bank config` prints: each key, its file and line, and
    // no password.
    const std::string l = conf::Leiras(k);
    for (const char* says :
         {"  /nincs/vemsa/vemsa.conf (rendszerszintű; a fájl nem érhető el: nincs hozzá jog)\n"
          "  /b/vemsa/vemsa.conf (rendszerszintű)\n  /a/vemsa/vemsa.conf (rendszerszintű)\n"
          "  /home/t/.config/vemsa/vemsa.conf (a felhasználóé)\n",
          "  results = postgresql://u:***@szerver/vemsa    [/a/vemsa/vemsa.conf:4, zárolt]\n",
          "  nyelv = en    [/home/t/.config/vemsa/vemsa.conf:1]\n", "Figyelmen kívül hagyva:\n"})
        EXPECT_NE(l.find(says), std::string::npos) << says << "\n" << l;
    EXPECT_EQ(l.find("titok"), std::string::npos);
}

TEST(VemsaConf, PasswordsAreHidden) {
    const struct {
        const char *in, *out;
    } cases[] = {
        {"postgresql://u:titok@h/db", "postgresql://u:***@h/db"},
        {"postgres://u@h/db", "postgres://u@h/db"},
        {"host=h password=titok dbname=v", "host=h password=*** dbname=v"},
        {"host=h PASSWORD = 'ti tok' user=u", "host=h PASSWORD = *** user=u"},
        {"postgresql://h/db?password=titok&sslmode=require",
         "postgresql://h/db?password=***&sslmode=require"},
        {"/srv/eredmenyek.sqlite", "/srv/eredmenyek.sqlite"},
    };
    for (const auto& c : cases) EXPECT_EQ(conf::JelszoNelkul(c.in), c.out);
}

TEST(BankHely, MissingBankMessageSaysWhereAndHow) {
    Vilag w;
    const BankHely h = KeresBank({}, "/opt/vemsa/", w.K());
    const std::string m = HianyzoBankUzenet(h);
    for (const std::string& p : h.nezett) EXPECT_NE(m.find(p), std::string::npos) << p;
    EXPECT_NE(m.find("/home/t/.local/share/vemsa/Vemsa.dat"), std::string::npos);
    EXPECT_NE(m.find("/opt/vemsa/Vemsa.dat"), std::string::npos);
    EXPECT_NE(m.find("vemsa-szerkeszto"), std::string::npos);
    EXPECT_NE(m.find("vemsa-bank build"), std::string::npos);
}
