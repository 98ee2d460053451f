// The file commands (commands/file_commands.cpp), IfExist and IfNotExist
// among them, and the ones that walk, move and describe files
// (commands/file_info_commands.cpp); the path routines they share are in commands/file_paths.h.
#pragma once

#include <stdint.h>

class Interpreter;

void CmdFileReadLine(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileAppend(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileSelectFile(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileInstall(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileDelete(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileCreateDir(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileRemoveDir(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileCopy(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdIfExist(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileFind(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileMove(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileGetSize(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileGetTime(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileSetTime(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
void CmdFileGetAttrib(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id);
