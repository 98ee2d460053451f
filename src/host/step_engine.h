// The step engine: every expiry of the step timer runs one tick, which runs
// a batch of script lines, advances a pending wait, or fires an adlib line.
#pragma once

#include <stdint.h>

#include "platform/types.h"

// The two timers of the main window, both used one-shot.
constexpr uint32_t kStepTimer = 1;
constexpr uint32_t kWaitTimer = 2;
// The first tick comes this long after the main window is created.
constexpr int32_t kFirstTickDelay = 10;
// Every tick starts with this interval; commands that pause add to it.
constexpr int32_t kBaseInterval = 20;
// The pause added after a fired adlib command.
constexpr int32_t kAdlibPause = 2000;

// Handles one timer expiry (the timer has been stopped already).
void OnTimer(platform::Window mainWindow, platform::Window editWindow, uint32_t timerId);
// One tick: true while the script keeps running.
bool Tick();
// Fetches, expands and dispatches the line at CurrentLine.
void RunLine();
// The adlib step: true when the tick must end after it.
bool CheckAdlib();
