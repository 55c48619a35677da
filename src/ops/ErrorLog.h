#pragma once

#include <ctime>
#include <string>

namespace qv {

inline constexpr char kLogFileName[] = "QuorvaneLog.txt";

// "yyyy-mm-dd hh:mm:ss" of a local time.
std::string LogTimeStamp(std::time_t when);

// Appends one line ended by CR LF to QuorvaneLog.txt in folder (created
// when missing): the time stamp and a blank when withTime, then the
// message. Calls from several threads are serialised by the log's own lock.
// A log that cannot be written is given up silently: logging must never
// fail the caller, which is usually already handling an error.
void WriteLog(const std::string& folder, const std::string& message, bool withTime);

// The same into the program folder (ResolveAppDir, decided once per run).
void WriteLog(const std::string& message, bool withTime);

}  // namespace qv
