// Shared set-up of the unit tests: a fresh Interpreter and a fresh sim.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "commands/file_walk.h"
#include "host/host_window.h"
#include "host/startup.h"
#include "input/key_sender.h"
#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "interp/variable_table.h"
#include "lang/arg_splitter.h"
#include "platform/environment.h"
#include "platform/sim/sim.h"

// The value of a script variable as the program holds it (no built-in names).
inline std::string VariableValue(const char* name) {
    uint32_t length = 0;
    const char* value = LookUpVariable(name, &length);
    if (value != nullptr) return std::string(value, length);
    static char kept[kTextSize];  // a name the environment keeps
    platform::GetEnvVar(name, kept, sizeof kept);
    return kept;
}

// Puts the program's objects and the sim back as a new process has them.
inline void ResetProgramState() {
    interpreter.SetInitialValues();
    ResetFileWalks();
    hostWindow.SetInitialValues();
    keySender.Reset();
    programRecord.SetInitialValues();
    sim::Reset();
}

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetProgramState(); }

    // Dispatches one line as line `number` of a script.
    void RunLine(const std::string& text, int32_t number = 1) {
        interpreter.LineNumber = number;
        CopyText(interpreter.LineText, text.c_str());
        int32_t pos = 0;
        interpreter.Dispatch(interpreter.LineText, pos);
    }

    // The message part of the last error box, or "" when none was shown.
    std::string LastError() {
        if (sim::Boxes().empty()) return "";
        const std::string& text = sim::Boxes().back().text;
        size_t at = text.find("\n\nError: ");
        return at == std::string::npos ? text : text.substr(at + 9);
    }
};
