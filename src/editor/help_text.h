// The text of the editor's own help window (F1 in the editor): 34 records of 57 characters,
// 1938 bytes, one window row per record, frame included.
#pragma once
#include <string>

namespace tessaly {

constexpr int kEditorHelpRecords = 34, kEditorHelpRecordLength = 57;
void CopyEditorHelp(std::string& buffer);

}  // namespace tessaly
