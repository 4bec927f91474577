#pragma once
// How the editor keeps a text: as the file holds it (Windows-1250 with references for the
// characters it lacks, lines broken by CR LF), so that opening and saving a large bank
// converts nothing. Every character has that form, so a kept text is always the file's
// bytes: the window's QString and the kept bytes meet only in Megjelenit and Tarol.

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vemsa::editor {

// The window's form: UTF-8, lines broken by LF.
QString Megjelenit(std::string_view s);
// The kept form of what the window shows.
std::string Tarol(const QString& text);
// True when the text is empty or holds only blanks and line breaks.
bool Ures(std::string_view s);

// Search in kept texts that ignores case and accents on both sides: "fovaros" finds
// "Főváros", and "főváros" finds "FOVAROS". The needle is folded once; a plain text is folded
// byte by byte as it is scanned.
class Kereso {
  public:
    explicit Kereso(const QString& needle);
    // The searcher points into folded_.
    Kereso(const Kereso&) = delete;
    Kereso& operator=(const Kereso&) = delete;
    bool ures() const { return needle_.isEmpty(); }
    bool Talal(std::string_view s) const;

  private:
    QString needle_;      // folded
    std::string folded_;  // Windows-1250, folded
    // None when the needle has no Windows-1250 form: then only a text with references can
    // hold it.
    std::optional<std::boyer_moore_horspool_searcher<const unsigned char*>> searcher_;
};

}  // namespace vemsa::editor
