// The argument list from the command tail in the program segment prefix.
#include "dosrt/dosrt.h"

namespace dosrt {

// Words past max_args are still copied but get no argv slot, so storage must fit the whole tail.
// argv needs max_args + 1 slots for the null.
int split_command_tail(const char* tail, size_t length, char* storage, char** argv, int max_args) {
    int count = 0;
    size_t i = 0;
    char* out = storage;
    auto at_end = [&] { return i >= length || tail[i] == '\r' || tail[i] == 0; };
    while (!at_end()) {
        if (tail[i] == ' ' || tail[i] == '\t') {
            ++i;
            continue;
        }
        char* word = out;
        bool quoted = false;
        while (!at_end() && (quoted || (tail[i] != ' ' && tail[i] != '\t'))) {
            if (tail[i] == '"') {
                // Quotes may open and close inside a word: a"b c"d becomes ab cd, and "" alone
                // gives an empty word.
                quoted = !quoted;
            } else {
                *out++ = tail[i];
            }
            ++i;
        }
        *out++ = 0;
        if (count < max_args) argv[count++] = word;
    }
    argv[count] = nullptr;
    return count;
}

}  // namespace dosrt
