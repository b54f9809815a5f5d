#pragma once

#include "widgets/editorentry.h"

class TFrm_Main;

// Gives one kind of record's add, edit and delete commands their work; the frame says "已保存"
// after a save. With `hints` the three buttons are labelled 新增/编辑/删除 (the workspace's
// icon-only detail toolbars).
void installEntryCommands(TFrm_Main &main, const EditorEntry::Commands &entry, bool hints = false);
