// Process-wide values: the settings record and the run-time values that live
// for one run and are never stored.
#pragma once

#include "app/core/default_settings_store.h"
#include "app/core/run_time_values.h"

namespace quorin::MainSettings {

inline DefaultSettingsStore defaultSettings = makeDefaultSettings();

}  // namespace quorin::MainSettings
