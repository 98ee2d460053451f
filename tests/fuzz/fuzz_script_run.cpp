// Fuzz target: any text run as a script on the simulated desktop, from
// start-up to the end, inside a fresh sandbox directory and under bounds of
// virtual time and of key and mouse events (tests/fuzz/sandboxed_run.h).
// Whatever the script holds, the interpreter must neither crash nor touch
// memory it does not own, and no line that ran without an error box may
// have an error of parvelc's checker (tests/check_property.h). Long numbers
// are welcome: a Send of a billion keys or a Sleep of 2147483647 ms ends at
// the bounds.
#include <stddef.h>
#include <stdint.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "tests/check_property.h"
#include "tests/fuzz/sandboxed_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    StartCheckTrace();
    fuzz_run::Outcome outcome = fuzz_run::RunInSandbox(text, size);
    StopCheckTrace();
    if (!outcome.ran) {
        fprintf(stderr, "no sandbox directory could be made\n");
        abort();
    }
    for (const std::string& fault : FalseErrors(std::string(text, size))) {
        fprintf(stderr, "checker: %s\n", fault.c_str());
        abort();
    }
    return 0;
}
