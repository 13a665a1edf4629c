#pragma once
// Calls from the program to the page's script (web/page/page.js) and back-key delivery.
#include <string>

#include "engine/Log.h"
#include "engine/TextInput.h"

namespace web {

/// Starts (or queues behind the one in flight) a copy of the data folder to IndexedDB.
void requestStorageSync();
/// Opens an address already checked as http(s) in a new tab, with no reference back to us.
void openInNewTab(const std::string& url);
/// An analytics line as written to the data folder's analytics.jsonl, for the page's console.
void showAnalyticsLine(const std::string& line);
/// A log line on the page's console at its level, so an error shows as one.
void logToConsole(engine::LogLevel level, const std::string& module, const std::string& message);
/// The game ended itself: the page shows its goodbye screen.
void notifyGameEnded();
/// The browser's back button, as the phone's back key.
void queueBackKey();
/// Text fields as an input the page lays over the canvas.
engine::TextInput::Shell pageTextFields();
/// An edit the page's input made (Director::TextEdit's number), for the next frame.
void queueTextEdit(int edit, const std::string& text);

}  // namespace web
