/*
 * Splits a line in one pass, with a single index that moves through blanks, quotes and escapes.
 * Each word is gathered piece by piece and stored when an unquoted blank or the line's end
 * follows; on failure, words keeps those completed before the error.
 */
#include "host/words.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool escapableInDoubleQuotes(char c) { return c == '"' || c == '\\' || c == '$' || c == '`'; }

} // namespace

bool Words_Split(const std::string &line, std::vector<std::string> *words, std::string *error) {
    words->clear();
    size_t i = 0;
    const size_t n = line.size();
    while (true) {
        while (i < n && isBlank(line[i]))
            ++i;
        // Reached only between words, so a#b stays one word.
        if (i == n || line[i] == '#')
            return true;
        std::string word;
        // Adjoining pieces join into one word: a"b c"'d' gives ab cd. A pair of quotes with
        // nothing inside still makes an empty word.
        while (i < n && !isBlank(line[i])) {
            const char c = line[i++];
            if (c == '\\') {
                if (i == n) {
                    *error = "the line ends in a backslash";
                    return false;
                }
                word += line[i++];
            } else if (c == '\'') {
                const size_t close = line.find('\'', i);
                if (close == std::string::npos) {
                    *error = "unterminated single quote";
                    return false;
                }
                word.append(line, i, close - i);
                i = close + 1;
            } else if (c == '"') {
                while (i < n && line[i] != '"') {
                    // Before any other character the backslash itself is kept: "a\n" yields a,
                    // backslash, n.
                    if (line[i] == '\\' && i + 1 < n && escapableInDoubleQuotes(line[i + 1]))
                        ++i;
                    word += line[i++];
                }
                if (i == n) {
                    *error = "unterminated double quote";
                    return false;
                }
                ++i;
            } else {
                word += c;
            }
        }
        words->push_back(std::move(word));
    }
}
