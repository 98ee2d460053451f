// Running whole scripts on the sim, tick by tick on its virtual clock.
#pragma once

#include <string>
#include <vector>

#include "check_property.h"
#include "host/startup.h"
#include "package/script_store.h"
#include "platform/environment.h"
#include "platform/own_windows.h"
#include "test_support.h"

struct LineRun {
    int32_t line;   // the script line number shown in the edit field
    uint64_t time;  // the virtual time at the end of its tick
};

class ScriptTest : public ProgramTest {
  protected:
    void TearDown() override { scriptStore.ClearStore(); }

    // Files `text` as the script and runs the host until the main window is
    // gone (or the sim's time limit passes). Returns the virtual time then.
    // Every run also holds the checker to its promise (check_property.h).
    uint64_t Run(const std::string& text) {
        scriptStore.FileLines(text.data(), uint32_t(text.size()));
        // As the program does between loading and its windows.
        if (RefuseUnpairedBlocks()) return sim::Now();
        EXPECT_TRUE(hostWindow.CreateWindows());
        StartCheckTrace();
        platform::RunMessageLoop();
        StopCheckTrace();
        for (const std::string& fault : FalseErrors(text))
            ADD_FAILURE() << fault;
        for (const std::string& warning : SilentMistakeWarnings(text))
            ADD_FAILURE() << "the script runs as meant, yet the checker says: " << warning;
        return sim::Now();
    }

    // What the edit field showed after each tick, as line numbers and times.
    std::vector<LineRun> LinesShown() {
        std::vector<LineRun> runs;
        for (const sim::TitleRecord& r : sim::OwnTitles()) {
            if (r.window != hostWindow.editWindow || r.text.rfind("Line: ", 0) != 0) continue;
            runs.push_back({int32_t(std::stoi(r.text.substr(6))), r.time});
        }
        return runs;
    }

    // The line numbers shown, one per tick (with SetBatchLines 1, every line run).
    std::vector<int32_t> Lines() {
        std::vector<int32_t> lines;
        for (const LineRun& r : LinesShown())
            lines.push_back(r.line);
        return lines;
    }

    std::string Var(const char* name) { return VariableValue(name); }
};
