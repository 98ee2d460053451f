// Writes the benchmark corpus to standard output: `make_corpus LINES` gives
// that many lines of script-like text (CR LF ended), `make_corpus LINES
// random` as many bytes of random-like printable text, `make_corpus LINES
// repetitive` a script of the same few lines over and over. The compiler's
// and the real program's benchmarks take their inputs from here.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "corpus.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: make_corpus LINES [script|random|repetitive]\n");
        return 2;
    }
    long count = strtol(argv[1], nullptr, 10);
    const char* shape = argc > 2 ? argv[2] : "script";
    corpus::Generator random(corpus::kSeed);
    std::string out;
    if (strcmp(shape, "random") == 0) {
        out = corpus::RandomText(size_t(count), random);
    } else if (strcmp(shape, "repetitive") == 0) {
        const char* const lines[] = {"WinWait, Untitled - Notepad, , 5", "Send, hello{ENTER}",
                                     "Sleep, 100", "WinClose, Untitled - Notepad"};
        for (long i = 0; i < count; ++i)
            out += std::string(lines[i % 4]) + "\r\n";
    } else {
        for (long i = 0; i < count; ++i)
            out += corpus::ScriptLine(random, uint32_t(i)) + "\r\n";
    }
    fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
