// Operations of the Interpreter, declared inside the class (interp/interpreter.h):
// the file commands, in commands/file_commands.cpp (whose path routines,
// plain functions, commands/file_commands.h declares), and the ones that
// walk, move and describe files, in commands/file_info_commands.cpp.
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
void CmdFileFind(char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileMove(char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileGetSize(char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileGetTime(char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileSetTime(char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileGetAttrib(char* line, char* rest, int32_t& pos, int32_t id);
