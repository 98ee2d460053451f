// File commands.
// Not built yet: each handler passes the parameter check and does nothing.
#include "interp/interpreter.h"

void Interpreter::CmdFileReadLine(char*, char*, int32_t&) {}
void Interpreter::CmdFileAppend(char*, char*, int32_t&) {}
void Interpreter::CmdFileSelectFile(char*, char*, int32_t&) {}
void Interpreter::CmdFileInstall(char*, char*, int32_t&) {}
void Interpreter::CmdFileDelete(char*) {}
void Interpreter::CmdFileCreateDir(char*) {}
void Interpreter::CmdFileRemoveDir(char*) {}
void Interpreter::CmdFileCopy(char*, char*, int32_t&) {}
