#include "draw_cycle.h"

#include <string>

#include "draw_texts.h"
#include "globals.h"
#include "platform/database.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "platform/text_number.h"
#include "platform/wait.h"
#include "shared/program_files.h"
#include "shared/system_items.h"

namespace draw {

// From the module that both programs share.
using shared::DatabasePath;
using shared::kInsertWinnerPrefix;
using shared::kInsertWinnerSuffix;
using shared::kWinnersLogItem;
using shared::SettingsPath;

namespace {

// True while a stop commits its winners. Its waits keep the window painting, and an input event
// that still gets through then must not start a draw before the stop's last removal.
bool stopInProgress = false;

class StopInProgress {
 public:
  StopInProgress() { stopInProgress = true; }
  ~StopInProgress() { stopInProgress = false; }
  StopInProgress(const StopInProgress&) = delete;
  StopInProgress& operator=(const StopInProgress&) = delete;
};

// The number of the first running timer, or 0 when none runs.
int RunningTimer(const DrawControls& window) {
  for (int k = 1; k <= kMaxCount; ++k) {
    if (window.TimerInterval(k) != 0) return k;
  }
  return 0;
}

void StopBranch(DrawControls& window) {
  const int k = RunningTimer(window);
  if (k == 0) return;
  const bool rowsStored = CommitDraw(window, k);
  const bool logSaved = platform::WriteSettingsItem(SettingsPath(), kWinnersLogItem,
                                                    kWinnersLogItem, window.LogContent());
  // The draw itself is complete; the operator learns that its winners were not recorded and can
  // be drawn again after the next start.
  if (!rowsStored) platform::ShowMessageBox(std::string(kDatabaseErrorMessage), 0);
  // The log box still holds the whole log, and the next stop that can write it saves it all; a
  // program that ends before then loses its entries from the settings file.
  if (!logSaved) platform::ShowMessageBox(std::string(kLogNotSavedMessage), 0);
}

}  // namespace

void OnHotKey(DrawControls& window, std::int32_t id, std::int32_t /*unused*/) {
  if (id == hotKeyStartId) StartDraw(window);
  if (id == hotKeyStopId) StopBranch(window);
}

void OnWindowMouseEvent(DrawControls& window, std::int32_t, std::int32_t, std::int32_t) {
  StartDraw(window);
}

void StartDraw(DrawControls& window) {
  if (stopInProgress) return;
  const std::int32_t n = ticketPool.Size();
  const std::int32_t c = platform::TextToInteger(window.CountText());
  if (n < c) {
    std::string message(kTooFewTicketsHead);
    message += platform::IntegerToText(n);
    message += kTooFewTicketsTail;
    platform::ShowMessageBox(message, 0);
    return;
  }
  if (RunningTimer(window) != 0) return;
  static constexpr const char* kCountTexts[kMaxCount] = {"1", "2", "3", "4", "5"};
  for (int k = 1; k <= kMaxCount; ++k) {
    if (window.CountText() != kCountTexts[k - 1]) continue;
    window.SetTimerInterval(k, kRollIntervalMs);
    for (int j = k + 1; j <= kMaxCount; ++j) window.SetNumberCaption(j, "");
    return;
  }
}

void OnRollTimerTick(DrawControls& window, int k) {
  for (int j = 1; j <= k; ++j) {
    // The pool never shrinks while a timer runs; an empty one would have started no draw.
    if (ticketPool.Size() == 0) return;
    window.SetNumberCaption(j, ticketPool.PickRandomTicket());
  }
}

bool CommitDraw(DrawControls& window, int k) {
  const StopInProgress stop;
  platform::DatabaseConnection& connection = window.Connection();
  platform::Recordset& records = window.Records();
  bool rowsStored = platform::OpenConnection(connection, DatabasePath(), "");
  platform::AttachRecordset(records, connection);
  if (k == 1) {
    window.SetTimerInterval(1, 0);
    // Before the first tick label 1 still shows the previous draw's winner, or nothing: then the
    // winner is a fresh pick, as for the larger counts.
    if (!ticketPool.Contains(window.NumberCaption(1))) {
      window.SetNumberCaption(1, ticketPool.PickRandomTicket());
    }
    rowsStored = CommitWinner(window, 1) && rowsStored;
  } else {
    for (int j = 2; j <= kMaxCount; ++j) window.SetNumberCaption(j, "");
    window.SetTimerInterval(k, 0);
    for (int j = 1; j <= k; ++j) {
      if (j >= 2) platform::WaitMilliseconds(kWaitBetweenWinnersMs);
      window.SetNumberCaption(j, ticketPool.PickRandomTicket());
      rowsStored = CommitWinner(window, j) && rowsStored;
    }
  }
  platform::CloseRecordset(records);
  platform::CloseConnection(connection);
  return rowsStored;
}

bool CommitWinner(DrawControls& window, int j) {
  const std::string winner = window.NumberCaption(j);
  window.AppendEditText("[" + winner + "]");
  std::string insert(kInsertWinnerPrefix);
  insert += winner;
  insert += kInsertWinnerSuffix;
  const bool stored = platform::OpenRecordset(window.Records(), insert, 1);
  ticketPool.RemoveTicket(winner);
  return stored;
}

}  // namespace draw
