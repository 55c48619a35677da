/*
 * Splits a line into words at spaces, tabs and newlines, with single or double quotes grouping
 * text and then dropped; `say "a b"''` gives {"say", "a b"}, and an unclosed quote runs to the
 * end.
 */
#include "TestPlatform.h"

namespace qv::test {

std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (const char c : line) {
    if (quote != 0) {
      if (c == quote)
        quote = 0;
      else
        word.push_back(c);
    } else if (c == '\'' || c == '"') {
      // A quote starts a word even if nothing follows, so '' alone gives one empty word.
      quote = c;
      inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord)
        words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord)
    words.push_back(word);
  return words;
}

}  // namespace qv::test
