/*
 * Quotes words for two shells, with ShellWord choosing by platform and ShellCommand joining the
 * results. Both quoters return a word of harmless signs unchanged, and an empty word gets quotes,
 * since it would otherwise vanish from the command.
 */
#include "tools/common/shell_words.h"

#include <cstring>

namespace {

bool Plain(const std::string& word, const char* also) {
  if (word.empty()) return false;
  for (const char c : word) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter && std::strchr(also, c) == nullptr) return false;
  }
  return true;
}

}  // namespace

std::string PosixShellWord(const std::string& word) {
  if (Plain(word, "_-.,/:+=@")) return word;
  std::string out = "'";
  // Nothing can be escaped within single quotes, so the quote is closed, an escaped one added and
  // a new one opened: it's becomes 'it'\''s'.
  for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string CmdWord(const std::string& word) {
  if (Plain(word, "_-.,/:+=@\\")) return word;
  std::string out = "\"";
  size_t backslashes = 0, reopened = 0;
  auto close_quote = [&] {
    out.append(backslashes, '\\');  // doubled: the quote that follows them closes
    out += '"';
  };
  for (const char c : word) {
    if (c == '\\') {
      ++backslashes;
      out += c;
      continue;
    }
    // 50% off becomes "50"%" off".
    if (c == '%') {
      // Outside the quotes, %"NAME"% names no variable the prompt knows.
      close_quote();
      out += "%\"";
      reopened = out.size();
    } else if (c == '"') {
      // The backslashes are already out once; as many again double them, and one more escapes the
      // quote: a\"b gives a\\\"b inside the quotes.
      out.append(backslashes + 1, '\\');
      out += c;
    } else {
      out += c;
    }
    backslashes = 0;
  }
  // A quote reopened after a final % would close on nothing.
  if (out.size() == reopened)
    out.pop_back();
  else
    close_quote();
  return out;
}

std::string ShellWord(const std::string& word) {
#ifdef _WIN32
  return CmdWord(word);
#else
  return PosixShellWord(word);
#endif
}

std::string ShellCommand(const std::vector<std::string>& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) out += (i == 0 ? words[i] : " " + ShellWord(words[i]));
  return out;
}
