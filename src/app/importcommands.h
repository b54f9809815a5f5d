#pragma once

class TFrm_Main;

// "从Excel导入客户数据": workbook, mapping dialog, import.
void installImportCommands(TFrm_Main &main);
