/*
 * Builds the whole page in memory from a finished batch and only then writes it to disk.
 * ReportHtml sorts the files by status: 3 goes to the section of those that differ, 0 to those
 * alike, anything else to those that cannot be read. Details come from each file's JSON report,
 * and pictures are put inline as base64. Paths and commands pass through Html, which first mends
 * bad bytes and then escapes markup, so new text for the page needs the same care.
 */
#include "tools/gifinfo/report_html.h"

#include <cstdio>

#include "base/files.h"
#include "gifstage_version.h"
#include "tools/gifinfo/check_words.h"

namespace {

// The page is UTF-8, as the tools' paths are; a name that is no UTF-8
// (any bytes make a name on Linux) shows U+FFFD for its bad bytes.
std::string Utf8(const std::string& text) {
  // Walks the text one character at a time. The bytes C3 A9 are copied together: C3 >> 5 is 6, so
  // the length is 2, and A9 >> 6 is 2, the mark of a following byte. A lone E9 promises three
  // bytes that are not there and is replaced.
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The high bits of the first byte give the length; 0 stands for a byte that cannot begin a
    // character.
    const size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The length is held against the end of the text before any following byte is read.
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(text[i + k]) >> 6) == 2;
    if (valid) {
      out.append(text, i, length);
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so a good character right after a bad byte is kept.
      ++i;
    }
  }
  return out;
}

// Fits element text and attributes in double quotes. The apostrophe passes unchanged, so
// attributes on this page must not be quoted with it. Bytes of multi-byte characters match no case
// and go through whole.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A path or a command in the page.
std::string Html(const std::string& text) { return Escaped(Utf8(text)); }

// Each three bytes become 24 bits and then four digits of 6 bits; a short last group is padded
// with =. The single byte "M" (4D) gives v = 4D0000, digits 19 and 16, and so "TQ==".
std::string Base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Without the unsigned cast a byte from 80 up could be sign-extended and spoil the digits of
    // its neighbours.
    uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += digits[v >> 18 & 63];
    out += digits[v >> 12 & 63];
    out += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? digits[v & 63] : '=';
  }
  return out;
}

std::string Count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The caption of a file's picture: the step that differs most, as the
// picture shows it.
std::string Caption(const CheckedFile& f, bool browser) {
  const char* control = browser ? "ShowGif" : "the control";
  // The reference keeps the temporary that value() returns alive, and worst points into it.
  const auto& steps = f.Report.value("steps", nlohmann::ordered_json::array());
  const nlohmann::ordered_json* worst = nullptr;
  // Only a greater count replaces the choice, so the first of equal steps wins. WorstStep::Hook
  // chooses the same way, which keeps the caption and the picture on one step. No step at all
  // means a refused file.
  for (const auto& s : steps)
    if (worst == nullptr || s.value("differing_pixels", 0) > worst->value("differing_pixels", 0)) worst = &s;
  if (worst == nullptr)
    return std::string("frame 0 as a browser shows it; ") + control + " refuses the file and shows nothing";
  return "frame " + std::to_string(worst->value("frame", 0)) + ": as a browser shows it, as " + control +
         " shows it, and where they differ (magenta): " + PercentOf(worst->value("share", 0.0)) + " of the picture";
}

// Goes into the page unescaped. The pixelated rule keeps enlarged pictures sharp, and
// user-select:all lets one click take a whole command.
const char* kStyle = R"(body{font:15px/1.45 system-ui,sans-serif;margin:24px auto;max-width:1100px;padding:0 16px;color:#222}
h1{font-size:22px}h2{font-size:18px;margin-top:32px;border-bottom:1px solid #ccc}
.file{border:1px solid #ddd;border-radius:6px;padding:10px 14px;margin:12px 0}
.path{font-weight:600;word-break:break-all}.needs{color:#a04000}.alike{color:#2a7a2a}.bad{color:#b00020}
figure{margin:8px 0}img{image-rendering:pixelated;border:1px solid #eee}figcaption{font-size:13px;color:#555}
code{background:#f4f4f4;padding:2px 5px;border-radius:4px;user-select:all;word-break:break-all}
ul.findings{margin:6px 0;padding-left:20px;font-size:14px}.fix{color:#555}table{border-collapse:collapse}
td{padding:2px 10px 2px 0;vertical-align:top})";

}  // namespace

std::string ReportHtml(const CheckBatch& b) {
  const bool browser = b.Options.Browser;
  const std::string family = FamilyName(browser);
  std::string title;
  for (const std::string& a : b.Arguments) title += (title.empty() ? "" : ", ") + a;
  std::string h = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                  Html("How " + family + " shows " + title) + "</title>\n<style>" + kStyle +
                  "</style>\n</head>\n<body>\n<h1>" + Html("How " + family + " shows " + title) + "</h1>\n";
  // The colour is given in brackets only when there is one to name: code 0 has no colour of its
  // own.
  h += "<p>" + Count(static_cast<int>(b.Files.size()), "file", "files") + " checked over " + Html(b.PageName) +
       (b.Page.empty() || b.Options.ColorCode == 0u ? "" : " (" + b.Page + ")") + ", each frame as " + family +
       " shows it against a browser's view: <span class=\"alike\">" + Count(b.Alike, "shows", "show") +
       " as in a browser</span>";
  if (b.Differ > 0)
    h += ", <span class=\"needs\">" + std::to_string(b.Differ) +
         (browser ? " show otherwise" : (b.Differ == 1 ? " needs gifprep" : " need gifprep")) + "</span>";
  if (b.Unreadable > 0) h += ", <span class=\"bad\">" + std::to_string(b.Unreadable) + " cannot be read</span>";
  h += ".</p>\n";
  for (const std::string& p : b.Given.Problems) h += "<p class=\"bad\">" + Html(p) + "</p>\n";
  if (b.Differ > 0 && browser)
    h += "<p>ShowGif shows every GIF as a browser does: a difference here is a fault of gifstage's, not of the "
         "file, and gifprep does not help. Please report it with the file.</p>\n";
  // Causes are counted over the batch, and one command for all the files follows; ShowGif's
  // differences get neither, as gifprep does not change them.
  if (b.Differ > 0 && !browser) {
    h += "<table>\n";
    for (const auto& [cause, count] : b.CauseCounts)
      h += "<tr><td>" + std::to_string(count) + "</td><td>" + Html(CausePhrase(cause, browser)) + "</td></tr>\n";
    h += "</table>\n<p>To prepare them all into a new folder, paste into a command prompt:<br><code>" +
         Html(b.FixAll()) + "</code></p>\n";
  }

  if (b.Differ > 0) {
    h += "<h2>" + std::string(browser ? "Shown otherwise" : "Need gifprep") + " (" + std::to_string(b.Differ) +
         ")</h2>\n";
    for (const CheckedFile& f : b.Files) {
      if (f.Status != 3) continue;
      std::string phrases;
      for (const std::string& cause : f.Causes()) phrases += (phrases.empty() ? "" : "; ") + CausePhrase(cause, browser);
      h += "<div class=\"file\">\n<div class=\"path\">" + Html(f.In.Path) + "</div>\n<div class=\"needs\">" +
           Html(phrases) + "</div>\n";
      // A file without a picture keeps its findings and simply has no figure.
      if (!f.PicturePng.empty())
        h += "<figure><img alt=\"" + Html(Caption(f, browser)) + "\" src=\"data:image/png;base64," +
             Base64(f.PicturePng) + "\"><figcaption>" + Html(Caption(f, browser)) + "</figcaption></figure>\n";
      h += "<ul class=\"findings\">\n";
      // Differences come before notes in one list. A key missing from the report yields an empty
      // array and adds nothing.
      for (const char* key : {"differences", "notes"})
        for (const auto& d : f.Report.value(key, nlohmann::ordered_json::array()))
          h += "<li>" + Escaped(d.value("text", std::string())) + ".<br><span class=\"fix\">" +
               Escaped(d.value("fix", std::string())) + "</span></li>\n";
      h += "</ul>\n";
      if (!browser) h += "<p>Fix: <code>" + Html(FixCommand(f.In.Path, b.Options.ColorCode)) + "</code></p>\n";
      h += "</div>\n";
    }
  }
  if (b.Unreadable > 0) {
    h += "<h2>Cannot be read (" + std::to_string(b.Unreadable) + ")</h2>\n<p>A browser cannot show these either.</p>\n<table>\n";
    for (const CheckedFile& f : b.Files) {
      // Every status other than 0 and 3 lands here, so no file drops out of the page.
      if (f.Status == 0 || f.Status == 3) continue;
      std::string why = f.Failure;
      // The check's own failure text goes first, and the report's reference_error fills in when
      // that is empty. The object test must precede value(), which throws on JSON of another type;
      // a null or absent error leaves the cell blank.
      if (why.empty() && f.Report.is_object() && f.Report.value("reference_error", nlohmann::ordered_json()).is_string())
        why = f.Report["reference_error"].get<std::string>();
      h += "<tr><td class=\"path\">" + Html(f.In.Path) + "</td><td class=\"bad\">" + Escaped(why) + "</td></tr>\n";
    }
    h += "</table>\n";
  }
  if (b.Alike > 0) {
    h += "<h2>Show as in a browser (" + std::to_string(b.Alike) + ")</h2>\n<table>\n";
    for (const CheckedFile& f : b.Files) {
      if (f.Status != 0) continue;
      std::string notes;
      for (const auto& d : f.Report.value("notes", nlohmann::ordered_json::array()))
        notes += (notes.empty() ? "" : "; ") + Escaped(d.value("text", std::string()));
      h += "<tr><td class=\"path\">" + Html(f.In.Path) + "</td><td>" + (notes.empty() ? "" : "note: " + notes) +
           "</td></tr>\n";
    }
    h += "</table>\n";
  }
  // The version is joined to its neighbours by the compiler, so the macro has to be a string
  // literal.
  h += "<p style=\"color:#888;font-size:12px\">gifinfo " GIFSTAGE_VERSION "</p>\n</body>\n</html>\n";
  return h;
}

bool WriteReport(const CheckBatch& batch, const std::string& path, std::string& error) {
  // Through the class library's files: a name of any length on Windows.
  const std::string page = ReportHtml(batch);
  // Opened only once the page is complete, so an exception while building it leaves an earlier
  // report as it was. Binary mode keeps the line ends as plain LF on Windows.
  std::FILE* out = OpenFile(path, "wb");
  bool written = out != nullptr && std::fwrite(page.data(), 1, page.size(), out) == page.size();
  // Buffered bytes may reach the disk only at the close, so a failing fclose counts as a failed
  // write.
  if (out != nullptr && std::fclose(out) != 0) written = false;
  if (!written) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}
