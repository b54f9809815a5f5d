#pragma once

#include <functional>

class QWidget;

// Before an editor's typed input would be lost (moving to another record, closing) the
// operator is asked "数据已修改，是否保存？": 是 saves, 否 drops the input, 取消 stays.
// True when the editor may go on: nothing changed, 否, or 是 and `save` worked.
bool mayDropInput(QWidget *editor, bool changed, const std::function<bool()> &save);
