// SetEnv: the command that sets a variable.
#include "interp/variable_commands.h"

#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "lang/text.h"

void CmdSetEnv(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
    static char name[kScratchSize];
    ArgSplitter(',', line, name, pos);
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    SetVariable(name, rest);
}
