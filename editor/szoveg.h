#pragma once
// How the editor keeps a text: as the file holds it (Windows-1250 with references for the
// characters it lacks, lines broken by CR LF), so that opening and saving a large bank
// converts nothing. Only a text whose bytes would begin with the mark below is kept in UTF-8
// behind it.

#include <QString>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vemsa::editor {

// No bank text starts with it in practice; one that does is kept marked, so a plain text
// never does.
inline constexpr std::string_view kUtf8Jel{"\0\x7FU8\0", 5};

inline bool Jelolt(std::string_view s) { return s.substr(0, kUtf8Jel.size()) == kUtf8Jel; }

// A text from a file, in the form the editor keeps.
std::string Betoltott(std::string bytes);
// The window's form: UTF-8, lines broken by LF.
QString Megjelenit(std::string_view s);
// The kept form of what the window shows.
std::string Tarol(const QString& text);
// The file's bytes.
std::string Fajlba(const std::string& s);
// True when the text is empty or holds only blanks and line breaks.
bool Ures(std::string_view s);

// Search in kept texts that ignores case and accents on both sides: "fovaros" finds
// "Főváros", and "főváros" finds "FOVAROS". The needle is folded once; a plain text is folded
// byte by byte as it is scanned.
class Kereso {
  public:
    explicit Kereso(const QString& needle);
    bool ures() const { return needle_.isEmpty(); }
    bool Talal(std::string_view s) const;

  private:
    QString needle_;       // folded
    std::string folded_;  // Windows-1250, folded; empty when the needle has no such form
                          // (then only a text with references can hold it)
    bool mappable_ = false;
    // Horspool's shift for the byte under the needle's last position.
    std::array<std::size_t, 256> shift_{};
};

}  // namespace vemsa::editor
