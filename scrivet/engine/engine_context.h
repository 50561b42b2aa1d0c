#pragma once
// What the script engine needs of its surroundings. The caller owns every member and keeps it alive
// for as long as a runner or processor uses the context.
#include "scrivet/platform/busy_cursor.h"
#include "scrivet/platform/file_system.h"
#include "scrivet/platform/message_box.h"
#include "scrivet/platform/message_pump.h"
#include "scrivet/platform/progress_indicator.h"

namespace scrivet {

struct TEngineContext {
  IMessageBox& MessageBox;
  IProgressIndicator& Progress;
  IMessagePump& Pump;
  // The mouse cursor of the window, or null when there is none (headless runs).
  IBusyCursor* BusyCursor = nullptr;
  // Where the commands read and write files; null: the operating system's.
  IFileSystem* FileSystem = nullptr;

  IFileSystem& Files() const { return FileSystem != nullptr ? *FileSystem : PosixFileSystem(); }
};

}  // namespace scrivet
