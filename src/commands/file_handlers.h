// Operations of the Interpreter, declared inside the class (interp/interpreter.h):
// the file commands, in commands/file_commands.cpp (whose path routines,
// plain functions, commands/file_commands.h declares).
#ifndef PARVEL_INTERPRETER_MEMBERS
#error "a declaration block of class Interpreter: included only inside it"
#endif

void CmdFileReadLine(char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileAppend(char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileSelectFile(char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileInstall(char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileDelete(char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileCreateDir(char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileRemoveDir(char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileCopy(char* line, char* rest, int32_t& pos, int32_t id);
