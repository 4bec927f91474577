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
        k.olvas = [this](const std::string& p) -> std::optional<std::string> {
            auto i = texts.find(p);
            if (i == texts.end()) return std::nullopt;
            return i->second;
        };
        return k;
    }
};

}  // namespace

// Each place wins over every place after it; the order of the places looked at is the order
// a teacher reads in the message.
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
    const BankHely h = KeresBank({}, "/x/", w.K());
    EXPECT_EQ(h.utvonal, "");
    EXPECT_EQ(h.nezett, (std::vector<std::string>{"/cfg/vemsa/sajat.dat", "/data/vemsa/Vemsa.dat",
                                                  "/a/vemsa/Vemsa.dat", "/b/vemsa/Vemsa.dat",
                                                  "/x/Vemsa.dat"}));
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
