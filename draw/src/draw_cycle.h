// The draw cycle: start by F1 or the mouse, rolling numbers, stop by F2 and commit.
//
// The draw state lives in the five timers alone: Idle (all stopped) or Rolling k (timer k at
// 100 ms). The count of a draw is the number of its running timer.
#pragma once

#include <cstdint>

#include "draw_controls.h"

namespace draw {

inline constexpr int kRollIntervalMs = 100;
inline constexpr int kWaitBetweenWinnersMs = 1000;

// The notification of the hot-key receiver: F1 starts, then, as a test of its own, F2 stops.
void OnHotKey(DrawControls& window, std::int32_t id, std::int32_t unused);
// The window's mouse press: starts a draw.
void OnWindowMouseEvent(DrawControls& window, std::int32_t, std::int32_t, std::int32_t);

// Starts a draw of the count chosen in the combo box, when the pool holds enough tickets and no
// draw rolls.
void StartDraw(DrawControls& window);
// A tick of timer k: number labels 1 to k each show a random pool member.
void OnRollTimerTick(DrawControls& window, int k);

// Stops the draw of count k and commits its k winners. Returns false when a winner's row could
// not be stored.
bool CommitDraw(DrawControls& window, int k);
// Commits the caption of number label j: log entry, database row, removal from the pool, in this
// order. Returns false when the row could not be stored.
bool CommitWinner(DrawControls& window, int j);

}  // namespace draw
