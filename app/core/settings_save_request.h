// Saves asked for in bursts: a ruler that writes the settings record at
// every scroll step asks here instead of saving each time. The first
// request opens a window of settingsSaveWindow seconds on the main queue;
// requests inside it are merged; at its end the record is saved once, as
// it is then, so the last value lands. Main thread only.
#pragma once

namespace quorin {

inline constexpr double settingsSaveWindow = 0.1;

void requestSettingsSave();

}  // namespace quorin
